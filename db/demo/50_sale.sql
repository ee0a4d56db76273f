-- Demo articles, barcodes, scale codes and tax rates (the buyers: 71_partners.sql).
set client_encoding to 'UTF8';
insert into public.tarife (sifra, naziv, stopa, fp_tarifa)
  select v.sifra, v.naziv, v.stopa, v.fp
  from (values (1, 'Opšta stopa PDV', 20.00, 1), (2, 'Posebna stopa PDV', 10.00, 2),
               (3, 'Oslobođeno PDV', 0.00, 0), (4, 'Nije u sistemu PDV', 0.00, 3))
       as v (sifra, naziv, stopa, fp)
  where not exists (select 1 from public.tarife t where t.sifra = v.sifra);

-- Packaged goods: every name in every pack, priced by a simple rule; one barcode each.
with names (n, naziv, tarifa) as (
  select row_number() over (), t.naziv, t.tarifa
  from (values ('ČOKOLADA ĐAK', 1), ('ČOKOLADA MLEČNA', 1), ('KEKS PLAZMA', 1),
               ('NAPOLITANKE LEŠNIK', 1), ('SOK OD JABUKE', 1), ('SOK OD NARANDŽE', 1),
               ('MINERALNA VODA', 1), ('KISELA VODA', 1), ('PIVO JELEN', 1), ('PIVO LAV', 1),
               ('MLEKO 2,8%', 2), ('JOGURT', 2), ('KISELO MLEKO', 2), ('PAVLAKA', 2),
               ('HLEB BELI', 2), ('HLEB RAŽANI', 2), ('BRAŠNO T-400', 2), ('ŠEĆER KRISTAL', 2),
               ('ULJE SUNCOKRETOVO', 2), ('SO KUHINJSKA', 2), ('KAFA MLEVENA', 1),
               ('ČAJ OD NANE', 1), ('PAŠTETA ĆUREĆA', 1), ('SARDINA U ULJU', 1),
               ('TESTENINA ŠPAGETE', 1), ('PIRINAČ', 1), ('DETERDŽENT ZA SUĐE', 1),
               ('ŠAMPON ZA KOSU', 1), ('SAPUN', 1), ('PAPIRNE MARAMICE', 1),
               ('TOALET PAPIR', 1), ('ŽVAKAĆE GUME', 1), ('BOMBONE ŽELE', 1), ('SMOKI', 1),
               ('ČIPS PAPRIKA', 1), ('KEČAP BLAGI', 1), ('SENF', 1), ('MAJONEZ', 1),
               ('AJVAR LJUTI', 1), ('DŽEM OD ŠLJIVA', 1)) as t (naziv, tarifa)
), packs (p, pak, faktor) as (
  values (1, '100G', 1.0), (2, '200G', 1.8), (3, '500G', 4.1), (4, '1KG', 7.6),
         (5, '0,5L', 2.2), (6, '1L', 3.9), (7, '1,5L', 5.3)
), items as (
  select (n - 1) * 7 + p as i, naziv || ' ' || pak as naziv, tarifa,
         round((49.99 + n * 7.5) * faktor, 2) as cena
  from names, packs
)
insert into public.artikli (sifra, orgsifra, naziv, jm, tarifa, cena, status)
  select lpad(i::text, 6, '0'), lpad(i::text, 6, '0'), naziv, 'KOM', tarifa, cena, true
  from items
  where not exists (select 1 from public.artikli a where a.sifra = lpad(items.i::text, 6, '0'));

insert into public.artikli_barkod (barkod, sifra, status)
  select '860' || lpad(a.sifra, 10, '0'), a.sifra, true
  from public.artikli a
  where a.jm = 'KOM'
    and not exists (select 1 from public.artikli_barkod b where b.sifra = a.sifra);

-- Weighed goods with 7-character scale codes beginning with "2".
with weighed (k, naziv, cena) as (
  select row_number() over (), t.naziv, t.cena
  from (values ('SIR BELI KRAVLJI', 690.00), ('KAČKAVALJ', 1290.00), ('ŠUNKA PRAŠKA', 1190.00),
               ('SLANINA DIMLJENA', 990.00), ('KOBASICA SREMSKA', 1150.00),
               ('PRŠUT NJEGUŠKI', 2890.00), ('JABUKE AJDARED', 119.00), ('KRUŠKE', 189.00),
               ('BANANE', 169.00), ('POMORANDŽE', 149.00), ('KROMPIR MLADI', 89.00),
               ('LUK CRNI', 79.00), ('PARADAJZ', 199.00), ('PAPRIKA BABURA', 229.00),
               ('TIKVICE', 159.00), ('ČVARCI', 1490.00), ('PILEĆI FILE', 749.00),
               ('SVINJSKI VRAT', 759.00), ('JUNEĆE MESO', 1199.00), ('MLEVENO MESO', 799.00))
       as t (naziv, cena)
)
insert into public.artikli (sifra, orgsifra, naziv, jm, tarifa, cena, status)
  select lpad((900 + k)::text, 6, '0'), lpad((900 + k)::text, 6, '0'), naziv, 'KG', 2, cena, true
  from weighed
  where not exists (select 1 from public.artikli a where a.sifra = lpad((900 + weighed.k)::text, 6, '0'));

insert into public.artikli_barkod (barkod, sifra, status)
  select '2' || lpad(a.sifra, 6, '0'), a.sifra, true
  from public.artikli a
  where a.jm = 'KG'
    and not exists (select 1 from public.artikli_barkod b where b.sifra = a.sifra);
