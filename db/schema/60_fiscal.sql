-- The fiscal device's article mirror: one row per article name programmed, or waiting to
-- be programmed, into the device. Articles are matched to it by name, so naziv has the
-- type of artikli.naziv; plu stays null until the device took the article.
set client_encoding to 'UTF8';
set client_min_messages to warning;

create table if not exists public.fp_artikli (
  oid    oid not null default nextval('public.row_oid_seq')::oid,
  naziv  char(40) not null default '',
  sifra  char(6),
  jm     char(3) not null default '',
  tarifa int4,
  plu    int4,
  cena   numeric(12,2) not null default 0,
  stt    boolean not null default false,
  constraint fp_artikli_oid_key unique (oid)
);
create index if not exists fp_artikli_naziv_idx on public.fp_artikli (naziv);
create index if not exists fp_artikli_plu_idx on public.fp_artikli (plu);
