set client_encoding to 'UTF8';
-- The file a drop-folder register prints a noted receipt (vido_fiskal) from: its name, its
-- bytes' SHA-256 and size, and how far its placing came. Written before the file is moved
-- into the register's folder and again once it is there, so that a start-up after a crash
-- decides from this row and the folders whether the register has the receipt. stanje:
-- 'N' to be moved, 'K' to be copied (another file system), 'P' placed, 'X' not placed,
-- 'U' unknown (a note written before this table). Removed together with its note.
create table if not exists public.vido_fiskal_fajl (
  oid       oid not null default nextval('public.row_oid_seq')::oid,
  fiskal    oid not null,
  fajl      varchar(64) not null default '',
  sazetak   char(64) not null default '',
  velicina  numeric(10) not null default 0,
  stanje    char(1) not null,
  stamp     timestamp not null default now(),
  constraint vido_fiskal_fajl_oid_key unique (oid),
  constraint vido_fiskal_fajl_fiskal_key unique (fiskal),
  constraint vido_fiskal_fajl_fiskal_fkey foreign key (fiskal)
    references public.vido_fiskal (oid) on delete cascade
);

-- Notes left unfinished before this table: where their file went is not known.
insert into public.vido_fiskal_fajl (fiskal, stanje)
select f.oid, 'U' from public.vido_fiskal f where not f.zavrsen
on conflict (fiskal) do nothing;
