-- Report definitions the program prints through its report engine, one row per report
-- key and variant; sadrzaj holds the definition (XML).
set client_encoding to 'UTF8';
set client_min_messages to warning;

create table if not exists public.izvestaji (
  oid     oid not null default nextval('public.row_oid_seq')::oid,
  sifra   char(10) not null,
  tip     char(3)  not null default '',
  naziv   char(60) not null default '',
  sadrzaj text     not null default '',
  constraint izvestaji_oid_key unique (oid),
  constraint izvestaji_sifra_tip_key unique (sifra, tip)
);
