-- Receipts handed to the fiscal device whose document row is not stored yet. A row is
-- written before the device prints and removed in the same statement that stores the
-- document, so a crash or a failed store never leads to printing the receipt twice:
-- zavrsen true means the device completed the receipt and only the document is missing.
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
  stamp     timestamp not null default now(),
  constraint vido_fiskal_oid_key unique (oid),
  constraint vido_fiskal_dokid_key unique (kid, dokid)
);
