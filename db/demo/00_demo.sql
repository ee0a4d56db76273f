-- A configured demo register on the simulated fiscal device.
set client_encoding to 'UTF8';
insert into public.godina (sifra)
  select extract(year from current_date)::int::text
  where not exists (select 1 from public.godina where sifra = extract(year from current_date)::int::text);

insert into public.postavka (kli_sifra, kli_naziv, kli_adresa, kli_mesto, kli_pib,
                             obj_sifra, obj_naziv, obj_adresa, obj_mesto,
                             pos_sifra, pos_ibfm, pos_driver, pos_type, pos_cp_latin)
  select '001', 'Demo prodavnica d.o.o.', 'Knez Mihailova 1', 'Beograd', '100000001',
         '001', 'Prodavnica Čukarica', 'Šumadijska 2', 'Beograd',
         '001', 'DE000001', 'FpTest', 'Test', true
  where not exists (select 1 from public.postavka);
