-- Promotion rules over one receipt's lines, and the article groups they may test.
set client_encoding to 'UTF8';
create table if not exists public.akcije (
  oid      oid not null default nextval('public.row_oid_seq')::oid,
  status   boolean not null default true,
  poredak  int4 not null default 0,
  naziv    char(40) not null default '',
  agregati text not null default '',
  uslov    text not null default '',
  constraint akcije_oid_key unique (oid)
);

create table if not exists public.artikli_grupe (
  oid     oid not null default nextval('public.row_oid_seq')::oid,
  artikal char(6) not null,
  grupa   char(3) not null,
  constraint artikli_grupe_oid_key unique (oid)
);
create index if not exists artikli_grupe_artikal_idx on public.artikli_grupe (artikal);
