-- Schemas, the shared row-id sequence and the session tables read at start-up.
set client_encoding to 'UTF8';
set client_min_messages to warning;

create schema if not exists root;
create schema if not exists funkcije;

-- One schema per business year; the current one (and the next, so a register started
-- on New Year's Day finds its year) exist from the start.
do $$
declare y int := extract(year from current_date)::int;
begin
  execute format('create schema if not exists %I', 'posl' || y);
  execute format('create schema if not exists %I', 'posl' || (y + 1));
end $$;

-- Every table the program writes takes its row id from this one sequence.
create sequence if not exists public.row_oid_seq as bigint minvalue 1 start 1000;

-- Business years by their four-character code.
create table if not exists public.godina (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  sifra char(4) not null,
  constraint godina_oid_key unique (oid),
  constraint godina_sifra_key unique (sifra)
);

-- The register's single settings row.
create table if not exists public.postavka (
  oid            oid not null default nextval('public.row_oid_seq')::oid,
  kli_sifra      char(3)   not null default '***',
  kli_naziv      char(40)  not null default '',
  kli_adresa     char(40)  not null default '',
  kli_mesto      char(40)  not null default '',
  kli_pib        char(20)  not null default '',
  kli_mb         char(10)  not null default '',
  kli_sd         char(10)  not null default '',
  kli_obveznik   boolean   not null default true,
  kli_tekuci     char(20)  not null default '',
  obj_sifra      char(3)   not null default '***',
  obj_naziv      char(40)  not null default '',
  obj_adresa     char(40)  not null default '',
  obj_mesto      char(40)  not null default '',
  obj_maska      char(6)   not null default '',
  pos_sifra      char(3)   not null default '***',
  pos_ibfm       char(8)   not null default '',
  pos_cp_latin   boolean   not null default true,
  pos_driver     text      not null default '',
  pos_type       text      not null default '',
  pos_file       char(100) not null default '',
  pos_ip         char(15)  not null default '',
  pos_port       numeric(6) not null default 0,
  pos_speed      numeric(7) not null default 0,
  nfp_driver     text      not null default 'NfNoPrinter',
  nfp_type       text      not null default '',
  nfp_port       numeric(6) not null default 0,
  nfp_speed      numeric(7) not null default 0,
  master_present boolean   not null default false,
  master_search  boolean   not null default false,
  master_persist boolean   not null default false,
  master_host    char(40)  not null default '',
  master_db      char(40)  not null default '',
  master_user    char(10)  not null default '',
  master_pass    char(10)  not null default '',
  master_verzija char(10)  not null default '',
  stamp          timestamp not null default now(),
  constraint postavka_oid_key unique (oid)
);
