-- The credit lines a collection holds while its receipt is not stored. Every copy a
-- collection puts on a receipt is recorded here with the credit line it copies, in the
-- transaction that appends it, and the record goes with the collection's store or with the
-- copies taken back. While the copy stands on its receipt (the receipt's document not
-- stored), no other collection of any register takes the line, and the receipt is not closed
-- as a sale: its next closing takes the copies back. A record whose copy is gone, or whose
-- document is stored, holds nothing.
set client_encoding to 'UTF8';
set client_min_messages to warning;
create table if not exists public.vido_naplata (
  oid      oid not null default nextval('public.row_oid_seq')::oid,
  kid      char(3) not null,
  dokid    char(12) not null,
  kopija   oid not null,
  godina   char(4) not null,
  stav_oid oid not null,
  constraint vido_naplata_oid_key unique (oid),
  constraint vido_naplata_stav_key unique (godina, stav_oid)
);
create index if not exists vido_naplata_dok_idx on public.vido_naplata (kid, dokid);

-- Two notes never hold one credit line. A note's line carries the year it was listed from (a
-- line of another year is another line), taken from its note when the writer gives none.
-- Lines that two notes already held when this was loaded stay as they are: the later note's
-- is marked with its own oid (dvojnik), so it neither fails the load nor lets a third in.
alter table public.vido_fiskal_stav add column if not exists godina char(4) not null default '';
alter table public.vido_fiskal_stav add column if not exists dvojnik oid not null default 0;

update public.vido_fiskal_stav s set godina = f.godina
from public.vido_fiskal f
where f.kid = s.kid and f.dokid = s.dokid and s.godina = '';

update public.vido_fiskal_stav s set dvojnik = s.oid
where exists (select 1 from public.vido_fiskal_stav t
              where t.godina = s.godina and t.stav_oid = s.stav_oid and t.oid < s.oid);

create unique index if not exists vido_fiskal_stav_line_key
  on public.vido_fiskal_stav (godina, stav_oid, dvojnik);

create or replace function public.vido_fiskal_stav_godina() returns trigger
language plpgsql as $$
begin
  if new.godina = '' then
    new.godina := coalesce((select f.godina from public.vido_fiskal f
                            where f.kid = new.kid and f.dokid = new.dokid), '');
  end if;
  return new;
end $$;

drop trigger if exists vido_fiskal_stav_godina on public.vido_fiskal_stav;
create trigger vido_fiskal_stav_godina before insert on public.vido_fiskal_stav
  for each row execute function public.vido_fiskal_stav_godina();
