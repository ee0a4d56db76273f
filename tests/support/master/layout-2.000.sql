-- Master version "2.000": client firms in klijenti, their shops and registers in magacini
-- (a register belongs to a shop through pripada), stock as one figure per key, and the
-- pro-forma invoices (kind 230) and contracts (kind 235) a register takes over.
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

create table public.klijenti (
  sifra   char(3) not null,
  pib     char(13) not null default '',
  naziv   char(60) not null default '',
  adresa  char(40) not null default '',
  mesto   char(40) not null default '',
  mb      char(10) not null default '',
  sd      char(10) not null default '',
  pdv_obv char(1) not null default 'N',
  constraint klijenti_key unique (sifra)
);

-- maska names the shop's catalogue in artikli.
create table public.magacini (
  klijent char(3) not null,
  sifra   char(3) not null,
  status  boolean not null default true,
  pripada char(3),
  naziv   char(40) not null default '',
  adresa  char(40) not null default '',
  mesto   char(40) not null default '',
  maska   char(6) not null default '',
  constraint magacini_key unique (klijent, sifra)
);

create table public.lager (
  kid     char(3) not null,
  magacin char(3) not null,
  sifra   char(6) not null,
  stanje  numeric(14,3) not null default 0,
  constraint lager_key unique (kid, magacin, sifra)
);

-- sifra: the article id the registers sell it under; orgsifra: the code shown.
create table public.artikli (
  maska    char(6) not null,
  sifra    char(6) not null,
  orgsifra char(6) not null default '',
  naziv    char(40) not null default '',
  constraint artikli_key unique (maska, sifra)
);

create table public.partneri (
  sifra char(5) not null,
  naziv char(60) not null default '',
  constraint partneri_key unique (sifra)
);

-- The documents of the year: dokid is shop (3) + kind (3) + number (6); sifra the buyer.
do $$
declare s text := 'posl' || extract(year from current_date)::int;
begin
  execute format($t$
    create table %1$I.dokument (
      kid        char(3) not null,
      dokid      char(12) not null,
      sifra      char(5),
      rac_broj   char(20) not null default '',
      rac_datum  date,
      rac_valuta date,
      constraint dokument_key unique (kid, dokid)
    )$t$, s);
  execute format($t$
    create table %1$I.vpromet (
      kid      char(3) not null,
      dokid    char(12) not null,
      dokstav  int4 not null,
      magacin  char(3) not null,
      sifra    char(6) not null,
      tarifa   int4,
      stopa    numeric(5,2) not null default 0,
      izlaz    numeric(14,3) not null default 0,
      osnovica numeric(16,4) not null default 0,
      porez    numeric(16,4) not null default 0
    )$t$, s);
  execute format('create index vpromet_dok_idx on %I.vpromet (kid, dokid, dokstav)', s);
end $$;

insert into public.klijenti (sifra, pib, naziv, adresa, mesto, mb, sd, pdv_obv) values
  ('123', '100200300', 'Firma Đurđević d.o.o.', 'Kralja Petra 5', 'Beograd', '07000123',
   '4719', 'D'),
  ('456', '400500600', 'Radnja Šećer', 'Glavna 1', 'Čačak', '07000456', '4711', 'N');

-- Register 015 of client 123 belongs to shop 001; register 016 is not active. Client 456's
-- register 015 belongs to its shop 002; client 789 has a register but no klijenti row and
-- no shop.
insert into public.magacini (klijent, sifra, status, pripada, naziv, adresa, mesto, maska) values
  ('123', '001', true, null, 'Prodavnica Centar', 'Knez Mihailova 1', 'Beograd', 'M12301'),
  ('123', '002', true, null, 'Prodavnica Zemun', 'Glavna 20', 'Zemun', 'M12302'),
  ('123', '015', true, '001', 'Kasa 1 Centar', '', '', ''),
  ('123', '016', false, '001', 'Kasa 2 Centar', '', '', ''),
  ('456', '002', true, null, 'Radnja Šećer', 'Glavna 1', 'Čačak', 'M45602'),
  ('456', '015', true, '002', 'Kasa Šećer', '', '', ''),
  ('789', '015', true, '001', 'Kasa bez firme', '', '', '');

-- Shop 001 of client 123: 000101 holds 25.500, 000102 is below zero, 000103 has no row;
-- shop 002 holds 000101 as well.
insert into public.lager (kid, magacin, sifra, stanje) values
  ('123', '001', '000101', 25.5),
  ('123', '001', '000102', -2),
  ('123', '002', '000101', 7);

-- Catalogue M12301 of shop 001; 000101 also stands in another catalogue under another name.
insert into public.artikli (maska, sifra, orgsifra, naziv) values
  ('M12301', '000101', '101', 'Čokolada mlečna 100g'),
  ('M12301', '000102', '102', 'Kafa mlevena 200g'),
  ('M12301', '000103', '103', 'Šećer kristal 1kg'),
  ('M12301', '000104', '104', 'Usluga dostave'),
  ('M12302', '000101', '101', 'Pogrešan katalog');

insert into public.partneri (sifra, naziv) values
  ('00042', 'Kupac Žikić d.o.o.'),
  ('00043', 'Kupac Čolić');

do $$
declare s text := 'posl' || extract(year from current_date)::int;
begin
  execute format($t$
    insert into %1$I.dokument (kid, dokid, sifra, rac_broj, rac_datum, rac_valuta) values
      -- contract 4512 of shop 001: buyer 00042, three lines, one at 3 x 10.005
      ('123', '001235004512', '00042', 'UG-4512/26', '2026-03-05', '2026-04-04'),
      -- pro-forma 345: its buyer is not in partneri, no due date, one line at 3 x 10.005
      ('123', '001230000345', '00999', 'PR-345', '2026-02-10', null),
      -- contract 7: no lines
      ('123', '001235000007', '00043', 'UG-7', '2026-01-15', '2026-02-15'),
      -- contract 8: its first line amounts to 0
      ('123', '001235000008', '00042', 'UG-8', '2026-01-20', '2026-02-20'),
      -- contract 9: one line's article is not in the shop's catalogue, one line's warehouse
      -- is not in magacini
      ('123', '001235000009', '00042', 'UG-9', '2026-01-25', '2026-02-25'),
      -- pro-forma 11 of a shop whose code is stored with a trailing blank
      ('123', '01 230000011', '00042', 'PR-11', '2026-03-01', '2026-03-31'),
      -- the same id under another client, and contract 4512 of another shop
      ('456', '001235004512', '00043', 'UG-OTHER-KID', '2026-03-06', '2026-04-05'),
      ('123', '002235004512', '00043', 'UG-OTHER-SHOP', '2026-03-07', '2026-04-06')
    $t$, s);
  execute format($t$
    insert into %1$I.vpromet (kid, dokid, dokstav, magacin, sifra, tarifa, stopa, izlaz,
                              osnovica, porez) values
      ('123', '001235004512', 1, '001', '000101', 2, 20, 3, 8.3375, 1.6675),
      ('123', '001235004512', 2, '001', '000102', 2, 20, 1.5, 100, 20),
      ('123', '001235004512', 3, '001', '000103', 1, 10, 2, 0.4545, 0.0455),
      ('123', '001230000345', 1, '001', '000101', 2, 20, 3, 8.3375, 1.6675),
      ('123', '001235000008', 1, '001', '000104', 2, 20, 1, 0, 0),
      ('123', '001235000008', 2, '001', '000102', 2, 20, 2, 100, 20),
      ('123', '001235000009', 1, '001', '000102', 2, 20, 1, 100, 20),
      ('123', '001235000009', 2, '001', '000777', 2, 20, 1, 50, 10),
      ('123', '001235000009', 3, '009', '000101', 2, 20, 1, 50, 10),
      ('123', '01 230000011', 1, '001', '000102', 2, 20, 1, 100, 20),
      ('456', '001235004512', 1, '002', '000101', 2, 20, 9, 10, 2),
      ('123', '002235004512', 1, '002', '000101', 2, 20, 4, 10, 2)
    $t$, s);
end $$;
