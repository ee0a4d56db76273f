-- Master version "1.500": shops and registers in magacini under their firm's partner code
-- ("00" + client code), the firms among the partners, stock as ulaz and izlaz.
set client_encoding to 'UTF8';
set client_min_messages to warning;

create schema if not exists root;
create schema if not exists funkcije;
do $$
declare y int := extract(year from current_date)::int;
begin
  execute format('create schema if not exists %I', 'posl' || y);
  execute format('create schema if not exists %I', 'posl' || (y + 1));
end $$;

-- tip_a: 'G' the whole firm's catalogue, 'F' the firm's, 'L' the shop's own.
create table public.magacini (
  partner char(5) not null,
  sifra   char(2) not null,
  naziv   char(40) not null default '',
  adresa  char(40) not null default '',
  mesto   char(40) not null default '',
  tip_a   char(1) not null default 'G'
);

-- pdv_obv 'D': a VAT payer.
create table public.partneri (
  sifra   char(5) not null,
  pib     char(13) not null default '',
  naziv   char(60) not null default '',
  adresa  char(40) not null default '',
  mesto   char(40) not null default '',
  mb      char(10) not null default '',
  sd      char(10) not null default '',
  pdv_obv char(1) not null default 'N'
);

-- No key: a register must cope with a key listed twice.
create table public.lager (
  kid     char(3) not null,
  magacin char(3) not null,
  sifra   char(6) not null,
  ulaz    numeric(14,3) not null default 0,
  izlaz   numeric(14,3) not null default 0
);

insert into public.partneri (sifra, pib, naziv, adresa, mesto, mb, sd, pdv_obv) values
  -- client 123, a VAT payer
  ('00123', '100200300', 'Firma Đurđević d.o.o.', 'Kralja Petra 5', 'Beograd', '07000123',
   '4719', 'D'),
  -- client 456, outside VAT
  ('00456', '400500600', 'Radnja Šećer', 'Glavna 1', 'Čačak', '07000456', '4711', 'N'),
  -- a buyer, not a firm with shops
  ('00042', '111222333', 'Kupac Žikić', 'Nova 2', 'Niš', '07000042', '4690', 'D');

-- Register 015 of client 123 is the row with code 01; 025 -> 02 and 035 -> 03 show the
-- catalogue masks of the three kinds. Client 789 has a shop but no partner row.
insert into public.magacini (partner, sifra, naziv, adresa, mesto, tip_a) values
  ('00123', '01', 'Prodavnica Centar', 'Knez Mihailova 1', 'Beograd', 'L'),
  ('00123', '02', 'Prodavnica Zemun', 'Glavna 20', 'Zemun', 'G'),
  ('00123', '03', 'Prodavnica Vračar', 'Njegoševa 7', 'Beograd', 'F'),
  ('00456', '01', 'Radnja Šećer', 'Glavna 1', 'Čačak', 'G'),
  ('00789', '01', 'Kiosk bez firme', 'Trg 1', 'Kraljevo', 'G');

-- Shop 001 of client 123: 000101 holds 25.500, 000102 is below zero, 000103 has no row,
-- 000104 is listed twice; shop 002 holds 000101 as well.
insert into public.lager (kid, magacin, sifra, ulaz, izlaz) values
  ('123', '001', '000101', 30, 4.5),
  ('123', '001', '000102', 0, 2),
  ('123', '001', '000104', 5, 1),
  ('123', '001', '000104', 3, 0),
  ('123', '002', '000101', 7, 0);
