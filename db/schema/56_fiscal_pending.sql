-- Receipts handed to the fiscal device whose document row is not stored yet. A row is
-- written before the device prints and removed in the same statement that stores the
-- document, so a crash or a failed store never leads to printing the receipt twice:
-- zavrsen true means the device completed the receipt and only the document is missing;
-- stampa asks for the invoice of a wire-transfer sale once it is stored.
set client_encoding to 'UTF8';
create table if not exists public.vido_fiskal (
  oid       oid not null default nextval('public.row_oid_seq')::oid,
  kid       char(3) not null,
  dokid     char(12) not null,
  tip       char(1) not null,
  iznos     numeric(14,2) not null default 0,
  pl_got    numeric(14,2) not null default 0,
  pl_cek    numeric(14,2) not null default 0,
  pl_kre    numeric(14,2) not null default 0,
  pl_ost    numeric(14,2) not null default 0,
  isecak    numeric(10) not null default 0,
  partner   char(5) not null default '',
  lnk_dokid char(12) not null default '',
  zavrsen   boolean not null default false,
  stampa    boolean not null default false,
  stamp     timestamp not null default now(),
  constraint vido_fiskal_oid_key unique (oid),
  constraint vido_fiskal_dokid_key unique (kid, dokid)
);

-- A collection of credit sales (tip 'N') also keeps the invoice's report type, the year
-- its credit lines were listed from and those lines (vido_fiskal_stav), whose credit flag
-- is cleared together with the storing of the document.
alter table public.vido_fiskal add column if not exists rpt_tip char(1) not null default '';
alter table public.vido_fiskal add column if not exists godina char(4) not null default '';

create table if not exists public.vido_fiskal_stav (
  oid      oid not null default nextval('public.row_oid_seq')::oid,
  kid      char(3) not null,
  dokid    char(12) not null,
  stav_oid oid not null,
  constraint vido_fiskal_stav_oid_key unique (oid)
);
create index if not exists vido_fiskal_stav_dok_idx on public.vido_fiskal_stav (kid, dokid);

-- What the device showed before the receipt began (its day's takings in para, -1 unknown):
-- a note not marked completed is stored only when the device shows the receipt printed.
alter table public.vido_fiskal add column if not exists fp_mark numeric(16) not null default -1;

-- A document's amount is the sum of its lines: no sale is ever stored short of them.
create or replace function public.vido_dok_iznos_check(p_kid text, p_dokid text, p_iznos numeric)
returns void language plpgsql as $$
declare
  lines numeric;
begin
  select coalesce(sum(round(kol * cena, 2)), 0) into lines
  from vido_stav where kid = p_kid and dokid = p_dokid;
  if lines <> p_iznos then
    raise exception 'Iznos racuna % (%) se ne slaze sa zbirom stavki (%).', p_dokid, p_iznos, lines;
  end if;
end $$;

-- The year whose schema (posl<dok_godina>) holds the note's document and lines: a note left
-- over New Year is stored into its own year. A note written before the column was added
-- belongs to the year it was last written in.
alter table public.vido_fiskal add column if not exists dok_godina char(4) not null default '';
update public.vido_fiskal set dok_godina = to_char(stamp, 'YYYY') where dok_godina = '';
