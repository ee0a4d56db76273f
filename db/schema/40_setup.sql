-- Users who log in, the device models and the communication choices of the settings dialog.
set client_encoding to 'UTF8';
set client_min_messages to warning;

-- Users of the register. Texts are fixed-width, so a name looked up without its padding
-- finds the padded row. The master server replicates this table: passwords arrive as
-- typed or scrambled, by the master's version.
create table if not exists public.korisnik (
  oid      oid not null default nextval('public.row_oid_seq')::oid,
  sifra    char(6)  not null,
  username char(10) not null,
  password char(10),
  uid      int4,
  ime      char(15) not null default '',
  prezime  char(15) not null default '',
  jmbg     char(15) not null default '',
  lkbr     char(10) not null default '',
  status   boolean  not null default true,
  stamp    timestamp not null default now(),
  constraint korisnik_oid_key unique (oid)
);
create index if not exists korisnik_username_idx on public.korisnik (username);

-- Fiscal ('FP') and non-fiscal ('NF') device models. klasa is the driver class without its
-- leading "T" (FP) or the printer function (NF); the Comm columns are the communication
-- a fiscal model starts with when it is chosen.
create table if not exists public.moduli (
  oid         oid not null default nextval('public.row_oid_seq')::oid,
  sifra       char(3) not null,
  tip         char(2) not null,
  naziv       text not null,
  klasa       text not null,
  "CommType"  text not null default '',
  "CommSpeed" numeric(7) not null default 0,
  "CommPort"  numeric(6) not null default 0,
  "CommIp"    text not null default '',
  "CommFile"  text not null default '',
  constraint moduli_oid_key unique (oid),
  constraint moduli_sifra_key unique (tip, sifra)
);

-- Ways a device is reached.
create table if not exists public.comm_type (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  naziv text not null,
  constraint comm_type_oid_key unique (oid),
  constraint comm_type_naziv_key unique (naziv)
);

-- Serial line speeds in baud.
create table if not exists public.comm_speed (
  oid    oid not null default nextval('public.row_oid_seq')::oid,
  brzina numeric(7) not null,
  constraint comm_speed_oid_key unique (oid),
  constraint comm_speed_brzina_key unique (brzina)
);

-- The settings dialog saves a list without a choice as null, and the device file exactly
-- as typed, without padding.
alter table public.postavka
  alter column pos_driver drop not null,
  alter column pos_type drop not null,
  alter column pos_speed drop not null,
  alter column nfp_driver drop not null,
  alter column nfp_type drop not null,
  alter column nfp_speed drop not null,
  alter column master_verzija drop not null,
  alter column pos_file type text;

insert into public.comm_type (naziv)
  select v from (values ('COM'), ('LPT'), ('TCP'), ('Folder'), ('Test')) t(v)
  where not exists (select 1 from public.comm_type c where c.naziv = t.v);

insert into public.comm_speed (brzina)
  select v from (values (1200), (2400), (4800), (9600), (19200), (38400), (57600), (115200)) t(v)
  where not exists (select 1 from public.comm_speed c where c.brzina = t.v);

-- The firm's logo and stamp pictures, the bytes of a bitmap file each; null = none. One row
-- is expected: the settings dialog adds it when the table is empty.
create table if not exists public.postavka_img (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  logo  bytea,
  pecat bytea,
  constraint postavka_img_oid_key unique (oid)
);
