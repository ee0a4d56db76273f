-- The reserved user row (code of six zeros: the database's own, never listed by the
-- program) and two more cashiers beside the one of 40_setup.sql.
set client_encoding to 'UTF8';
insert into public.korisnik (sifra, username, password, ime, prezime)
  select u.* from (values
    ('000000', 'ADMIN',  'ADMIN', 'Administrator', ''),
    ('02',     'MARKO',  '2345',  'Marko',  'Marković'),
    ('03',     'JELENA', '3456',  'Jelena', 'Jovanović')
  ) u(sifra, username, password, ime, prezime)
  where not exists (select 1 from public.korisnik k where k.username = u.username);
