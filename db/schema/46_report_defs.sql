-- The reports the program prints: invoices of every transaction letter ("RACUN") and the
-- takings summary ("PAZAR"). One invoice layout serves every letter; the letters differ in
-- their heading and in where the buyer comes from.
set client_min_messages to warning;
set client_encoding to 'UTF8';

create or replace procedure pg_temp.izv_save(p_sifra text, p_tip text, p_naziv text, p_sadrzaj text)
language sql as $$
  insert into public.izvestaji (sifra, tip, naziv, sadrzaj)
  values (p_sifra, p_tip, p_naziv, p_sadrzaj)
  on conflict (sifra, tip) do update set naziv = excluded.naziv, sadrzaj = excluded.sadrzaj;
$$;

-- Parts shared by the invoice and the stock-count list: page, firm heading, page footer.
create or replace function pg_temp.izv_firma() returns text language sql as $$ select $x$
  <dataset name="firma">select kli_naziv, kli_adresa, kli_mesto, kli_pib, kli_mb, kli_tekuci,
    obj_naziv, obj_adresa, obj_mesto, pos_ibfm from postavka limit 1</dataset>
$x$ $$;

create or replace function pg_temp.izv_zaglavlje() returns text language sql as $$ select $x$
    <field x="0" y="0" w="110" h="6" data="firma.kli_naziv" size="13" bold="true"/>
    <field x="0" y="6" w="110" h="4.5" data="firma.kli_adresa"/>
    <field x="0" y="10.5" w="110" h="4.5" data="firma.kli_mesto"/>
    <field x="0" y="15" w="55" h="4.5" data="firma.kli_pib" prefix="PIB: "/>
    <field x="55" y="15" w="55" h="4.5" data="firma.kli_mb" prefix="MB: "/>
    <field x="0" y="19.5" w="110" h="4.5" data="firma.kli_tekuci" prefix="Tekući račun: "/>
    <field x="0" y="24" w="110" h="4.5" data="firma.obj_naziv" prefix="Prodajni objekat: "/>
    <line x1="0" y1="30" x2="180" y2="30" width="0.4"/>
$x$ $$;

create or replace function pg_temp.izv_podnozje() returns text language sql as $$ select $x$
  <band kind="pagefooter" height="8" size="7.5">
    <line x1="0" y1="1" x2="180" y2="1" width="0.2"/>
    <text x="0" y="2" w="90" h="5">Izveštaj je izrađen programom vido</text>
    <text x="90" y="2" w="90" h="5" align="right">Strana {PAGE} od {PAGES}</text>
  </band>
$x$ $$;

-- The invoice: {NASLOV} heading, {KUPAC} the buyer's fields.
create or replace function pg_temp.izv_racun(p_naslov text, p_kupac text) returns text
language sql as $$ select replace(replace($x$<?xml version="1.0" encoding="UTF-8"?>
<report dataset="stavke" font="DejaVu Sans" size="9">
  <page size="A4" left="15" top="12" right="15" bottom="12"/>
  <param name="POSLSHEMA" kind="identifier"/>
$x$ || pg_temp.izv_firma() || $x$
  <dataset name="dok">select d.dokid, to_char(d.datum, 'DD.MM.YYYY HH24:MI') as datum, d.tip,
    d.kasir, d.iznos, d.pl_got, d.pl_cek, d.pl_kre, d.pl_ost, d.isecak, d.lnk_dokid,
    p.naziv as kupac, p.pib, p.vlasnik, p.adresa, p.mesto
    from :POSLSHEMA.vido_dok d left outer join partneri p on p.sifra = d.partner
    where d.kid = :KLIJENT and d.dokid = :DOKID</dataset>
  <dataset name="stavke">select s.dokstav as rbroj, a.orgsifra as sifra, a.naziv, a.jm,
    s.kol, s.cena, s.stopa, s.iznos
    from :POSLSHEMA.vido_stav s left outer join artikli a on a.sifra = s.sifra
    where s.kid = :KLIJENT and s.dokid = :DOKID order by s.dokstav</dataset>
  <dataset name="pdv">select coalesce(sum(s.iznos), 0) as ukupno,
    coalesce(sum(round(s.iznos * s.stopa / (100 + s.stopa), 2)), 0) as pdv,
    coalesce(sum(s.iznos), 0) - coalesce(sum(round(s.iznos * s.stopa / (100 + s.stopa), 2)), 0) as osnovica
    from :POSLSHEMA.vido_stav s where s.kid = :KLIJENT and s.dokid = :DOKID</dataset>
  <band kind="title" height="74">
$x$ || pg_temp.izv_zaglavlje() || $x$
    <text x="0" y="34" w="105" h="9" size="16" bold="true">{NASLOV}</text>
    <field x="0" y="43" w="105" h="6" data="dok.dokid" picture="@R XXX-XXX-XXXXXX" prefix="broj: " size="11" bold="true"/>
    <field x="0" y="50" w="105" h="4.5" data="dok.datum" prefix="Datum i vreme: "/>
    <field x="0" y="54.5" w="105" h="4.5" data="firma.obj_mesto" prefix="Mesto izdavanja: "/>
    <field x="0" y="59" w="105" h="4.5" data="dok.kasir" prefix="Kasir: "/>
    <field x="0" y="63.5" w="105" h="4.5" data="firma.pos_ibfm" prefix="Fiskalni uređaj: "/>
    <box x="110" y="34" w="70" h="34" width="0.3"/>
    <text x="113" y="35" w="64" h="5" size="8" bold="true">KUPAC</text>
{KUPAC}
  </band>
  <band kind="header" height="8" size="8" bold="true">
    <box x="0" y="0.5" w="180" h="7" width="0.3" fill="#e6e6e6"/>
    <text x="1" y="1" w="9" h="6" align="right">R.br.</text>
    <text x="12" y="1" w="16" h="6">Šifra</text>
    <text x="29" y="1" w="68" h="6">Naziv artikla</text>
    <text x="98" y="1" w="9" h="6">JM</text>
    <text x="107" y="1" w="20" h="6" align="right">Količina</text>
    <text x="127" y="1" w="20" h="6" align="right">Cena</text>
    <text x="147" y="1" w="12" h="6" align="right">PDV %</text>
    <text x="159" y="1" w="20" h="6" align="right">Iznos</text>
  </band>
  <band kind="detail" height="5.5">
    <field x="1" y="0" w="9" h="5.5" data="stavke.rbroj" align="right"/>
    <field x="12" y="0" w="16" h="5.5" data="stavke.sifra"/>
    <field x="29" y="0" w="68" h="5.5" data="stavke.naziv"/>
    <field x="98" y="0" w="9" h="5.5" data="stavke.jm"/>
    <field x="107" y="0" w="20" h="5.5" data="stavke.kol" picture="99,999,999.999" align="right"/>
    <field x="127" y="0" w="20" h="5.5" data="stavke.cena" picture="99,999,999.99" align="right"/>
    <field x="147" y="0" w="12" h="5.5" data="stavke.stopa" picture="999.99" align="right"/>
    <field x="159" y="0" w="20" h="5.5" data="stavke.iznos" picture="999,999,999.99" align="right"/>
    <line x1="0" y1="5.5" x2="180" y2="5.5" width="0.1"/>
  </band>
  <band kind="summary" height="62">
    <line x1="0" y1="1" x2="180" y2="1" width="0.4"/>
    <text x="100" y="3" w="50" h="5">Osnovica:</text>
    <field x="150" y="3" w="29" h="5" data="pdv.osnovica" picture="999,999,999.99" align="right"/>
    <text x="100" y="8" w="50" h="5">Iznos PDV-a:</text>
    <field x="150" y="8" w="29" h="5" data="pdv.pdv" picture="999,999,999.99" align="right"/>
    <box x="99" y="13.5" w="81" h="7" width="0.3" fill="#e6e6e6"/>
    <text x="100" y="14" w="50" h="6" size="11" bold="true">UKUPNO ZA UPLATU:</text>
    <field x="140" y="14" w="39" h="6" data="stavke.iznos" agg="sum" picture="999,999,999.99" align="right" size="11" bold="true"/>
    <text x="0" y="3" w="95" h="5" bold="true">Način plaćanja</text>
    <field x="0" y="8" w="95" h="4.5" data="dok.pl_got" picture="999,999,999.99" prefix="Gotovina: "/>
    <field x="0" y="12.5" w="95" h="4.5" data="dok.pl_cek" picture="999,999,999.99" prefix="Ček: "/>
    <field x="0" y="17" w="95" h="4.5" data="dok.pl_kre" picture="999,999,999.99" prefix="Kartica: "/>
    <field x="0" y="21.5" w="95" h="4.5" data="dok.pl_ost" picture="999,999,999.99" prefix="Virman / ostalo: "/>
    <text x="0" y="30" w="180" h="5" size="8">Račun je izdat na osnovu fiskalnog isečka. Reklamacije se primaju uz račun.</text>
    <line x1="0" y1="52" x2="55" y2="52" width="0.2"/>
    <text x="0" y="53" w="55" h="5" align="center">Robu izdao</text>
    <text x="62" y="48" w="56" h="5" align="center">M.P.</text>
    <line x1="125" y1="52" x2="180" y2="52" width="0.2"/>
    <text x="125" y="53" w="55" h="5" align="center">Robu primio</text>
  </band>
$x$ || pg_temp.izv_podnozje() || $x$
</report>
$x$, '{NASLOV}', p_naslov), '{KUPAC}', p_kupac) $$;

-- Buyer from the partner named on the document.
create or replace function pg_temp.izv_kupac_partner() returns text language sql as $$ select $x$
    <field x="113" y="40" w="64" h="5" data="dok.kupac" bold="true"/>
    <field x="113" y="45" w="64" h="4.5" data="dok.vlasnik"/>
    <field x="113" y="49.5" w="64" h="4.5" data="dok.adresa"/>
    <field x="113" y="54" w="64" h="4.5" data="dok.mesto"/>
    <field x="113" y="58.5" w="64" h="4.5" data="dok.pib" prefix="PIB: "/>
    <field x="113" y="63" w="64" h="4.5" data="dok.lnk_dokid" picture="@R XXX-XXX-XXXXXX" prefix="Veza: "/>$x$ $$;

call pg_temp.izv_save('RACUN', 'S', 'Racun',
  pg_temp.izv_racun('RAČUN', $x$
    <field x="113" y="40" w="64" h="5" param="NAZIV" bold="true"/>
    <field x="113" y="45" w="64" h="4.5" param="VLASNIK"/>
    <field x="113" y="49.5" w="64" h="4.5" param="ADRESA"/>
    <field x="113" y="54" w="64" h="4.5" param="MESTO"/>
    <field x="113" y="58.5" w="64" h="4.5" param="PIB" prefix="PIB: "/>
    <field x="113" y="63" w="64" h="4.5" param="ISECAK" prefix="Fiskalni isečak br. "/>$x$));
call pg_temp.izv_save('RACUN', 'V', 'Racun - virmansko placanje',
  pg_temp.izv_racun('RAČUN - VIRMANSKO PLAĆANJE', pg_temp.izv_kupac_partner()));
call pg_temp.izv_save('RACUN', 'E', 'Racun - prodaja na odlozeno',
  pg_temp.izv_racun('RAČUN - PRODAJA NA ODLOŽENO', pg_temp.izv_kupac_partner()));
call pg_temp.izv_save('RACUN', 'T', 'Storno racun',
  pg_temp.izv_racun('STORNO RAČUN', pg_temp.izv_kupac_partner()));
call pg_temp.izv_save('RACUN', 'N', 'Racun - naplata odlozenog',
  pg_temp.izv_racun('RAČUN - NAPLATA ODLOŽENOG', pg_temp.izv_kupac_partner()));
call pg_temp.izv_save('RACUN', '', 'Racun',
  pg_temp.izv_racun('RAČUN', pg_temp.izv_kupac_partner()));

-- Stock-count list of the marked stock-count documents.
call pg_temp.izv_save('RACUN', 'P', 'Popisna lista', $x$<?xml version="1.0" encoding="UTF-8"?>
<report dataset="stavke" font="DejaVu Sans" size="9">
  <page size="A4" left="15" top="12" right="15" bottom="12"/>
  <param name="POSLSHEMA" kind="identifier"/>
  <param name="DOKLISTA" kind="list"/>
$x$ || pg_temp.izv_firma() || $x$
  <dataset name="stavke">select s.dokid, s.dokstav as rbroj, a.orgsifra as sifra, a.naziv, a.jm,
    s.kol, s.cena, s.iznos
    from :POSLSHEMA.vido_stav s left outer join artikli a on a.sifra = s.sifra
    where s.kid = :KLIJENT and s.dokid = any(:DOKLISTA) order by s.dokid, s.dokstav</dataset>
  <band kind="title" height="44">
$x$ || pg_temp.izv_zaglavlje() || $x$
    <text x="0" y="34" w="180" h="9" size="16" bold="true">POPISNA LISTA</text>
  </band>
  <band kind="header" height="8" size="8" bold="true">
    <box x="0" y="0.5" w="180" h="7" width="0.3" fill="#e6e6e6"/>
    <text x="1" y="1" w="9" h="6" align="right">R.br.</text>
    <text x="12" y="1" w="16" h="6">Šifra</text>
    <text x="29" y="1" w="78" h="6">Naziv artikla</text>
    <text x="108" y="1" w="9" h="6">JM</text>
    <text x="117" y="1" w="20" h="6" align="right">Količina</text>
    <text x="137" y="1" w="20" h="6" align="right">Cena</text>
    <text x="157" y="1" w="22" h="6" align="right">Iznos</text>
  </band>
  <band kind="groupheader" group="dokid" height="7" bold="true">
    <field x="1" y="1" w="178" h="6" data="stavke.dokid" picture="@R XXX-XXX-XXXXXX" prefix="Dokument "/>
  </band>
  <band kind="detail" height="5.5">
    <field x="1" y="0" w="9" h="5.5" data="stavke.rbroj" align="right"/>
    <field x="12" y="0" w="16" h="5.5" data="stavke.sifra"/>
    <field x="29" y="0" w="78" h="5.5" data="stavke.naziv"/>
    <field x="108" y="0" w="9" h="5.5" data="stavke.jm"/>
    <field x="117" y="0" w="20" h="5.5" data="stavke.kol" picture="99,999,999.999" align="right"/>
    <field x="137" y="0" w="20" h="5.5" data="stavke.cena" picture="99,999,999.99" align="right"/>
    <field x="157" y="0" w="22" h="5.5" data="stavke.iznos" picture="999,999,999.99" align="right"/>
  </band>
  <band kind="groupfooter" group="dokid" height="8" bold="true">
    <line x1="117" y1="0.5" x2="180" y2="0.5" width="0.2"/>
    <text x="29" y="1" w="88" h="6">Ukupno dokument:</text>
    <field x="147" y="1" w="32" h="6" data="stavke.iznos" agg="sum" picture="999,999,999.99" align="right"/>
  </band>
  <band kind="summary" height="30">
    <line x1="0" y1="1" x2="180" y2="1" width="0.4"/>
    <text x="29" y="2" w="88" h="7" size="11" bold="true">UKUPNO POPIS:</text>
    <field x="137" y="2" w="42" h="7" data="stavke.iznos" agg="sum" picture="999,999,999.99" align="right" size="11" bold="true"/>
    <line x1="0" y1="24" x2="55" y2="24" width="0.2"/>
    <text x="0" y="25" w="55" h="5" align="center">Popisala komisija</text>
    <line x1="125" y1="24" x2="180" y2="24" width="0.2"/>
    <text x="125" y="25" w="55" h="5" align="center">Odgovorno lice</text>
  </band>
$x$ || pg_temp.izv_podnozje() || $x$
</report>
$x$);

-- Takings summary of the listed documents, by transaction letter. Cash is what stays in
-- the till: the amount less the other payments, not the cash handed over with its change.
call pg_temp.izv_save('PAZAR', '1', 'Rekapitulacija pazara', $x$<?xml version="1.0" encoding="UTF-8"?>
<report dataset="dok" font="DejaVu Sans" size="8.5">
  <page size="A4" left="15" top="12" right="15" bottom="12"/>
  <param name="POSLSHEMA" kind="identifier"/>
  <param name="DOKLISTA" kind="list"/>
$x$ || pg_temp.izv_firma() || $x$
  <dataset name="dok">select d.dokid, to_char(d.datum, 'DD.MM.YYYY HH24:MI') as datum, d.tip,
    coalesce(t.naziv, d.tip) as vrsta, d.kasir, d.iznos,
    d.iznos - d.pl_cek - d.pl_kre - d.pl_ost as pl_got, d.pl_cek, d.pl_kre, d.pl_ost
    from :POSLSHEMA.vido_dok d left outer join tipovi t on t.sifra = d.tip
    where d.kid = :KLIJENT and d.dokid = any(:DOKLISTA) order by d.tip, d.dokid</dataset>
  <band kind="title" height="50">
$x$ || pg_temp.izv_zaglavlje() || $x$
    <text x="0" y="34" w="180" h="9" size="16" bold="true">REKAPITULACIJA PAZARA</text>
    <field x="0" y="43" w="60" h="5" param="STAMPOD" prefix="Period od: "/>
    <field x="60" y="43" w="60" h="5" param="STAMPDO" prefix="do: "/>
  </band>
  <band kind="header" height="8" size="8" bold="true">
    <box x="0" y="0.5" w="180" h="7" width="0.3" fill="#e6e6e6"/>
    <text x="1" y="1" w="27" h="6">Broj računa</text>
    <text x="29" y="1" w="27" h="6">Datum</text>
    <text x="57" y="1" w="13" h="6">Kasir</text>
    <text x="70" y="1" w="22" h="6" align="right">Iznos</text>
    <text x="92" y="1" w="22" h="6" align="right">Gotovina</text>
    <text x="114" y="1" w="22" h="6" align="right">Ček</text>
    <text x="136" y="1" w="22" h="6" align="right">Kartica</text>
    <text x="158" y="1" w="21" h="6" align="right">Ostalo</text>
  </band>
  <band kind="groupheader" group="tip" height="7" bold="true">
    <field x="1" y="1" w="178" h="6" data="dok.vrsta"/>
  </band>
  <band kind="detail" height="5">
    <field x="1" y="0" w="27" h="5" data="dok.dokid" picture="@R XXX-XXX-XXXXXX"/>
    <field x="29" y="0" w="27" h="5" data="dok.datum"/>
    <field x="57" y="0" w="13" h="5" data="dok.kasir"/>
    <field x="70" y="0" w="22" h="5" data="dok.iznos" picture="999,999,999.99" align="right"/>
    <field x="92" y="0" w="22" h="5" data="dok.pl_got" picture="999,999,999.99" align="right"/>
    <field x="114" y="0" w="22" h="5" data="dok.pl_cek" picture="999,999,999.99" align="right"/>
    <field x="136" y="0" w="22" h="5" data="dok.pl_kre" picture="999,999,999.99" align="right"/>
    <field x="158" y="0" w="21" h="5" data="dok.pl_ost" picture="999,999,999.99" align="right"/>
  </band>
  <band kind="groupfooter" group="tip" height="8" bold="true">
    <line x1="70" y1="0.5" x2="180" y2="0.5" width="0.2"/>
    <field x="1" y="1" w="55" h="6" data="dok.dokid" agg="count" prefix="Dokumenata: "/>
    <field x="70" y="1" w="22" h="6" data="dok.iznos" agg="sum" picture="999,999,999.99" align="right"/>
    <field x="92" y="1" w="22" h="6" data="dok.pl_got" agg="sum" picture="999,999,999.99" align="right"/>
    <field x="114" y="1" w="22" h="6" data="dok.pl_cek" agg="sum" picture="999,999,999.99" align="right"/>
    <field x="136" y="1" w="22" h="6" data="dok.pl_kre" agg="sum" picture="999,999,999.99" align="right"/>
    <field x="158" y="1" w="21" h="6" data="dok.pl_ost" agg="sum" picture="999,999,999.99" align="right"/>
  </band>
  <band kind="summary" height="30">
    <line x1="0" y1="1" x2="180" y2="1" width="0.4"/>
    <text x="1" y="2" w="68" h="7" size="10" bold="true">UKUPNO PAZAR:</text>
    <field x="60" y="2" w="32" h="7" data="dok.iznos" agg="sum" picture="999,999,999.99" align="right" size="10" bold="true"/>
    <field x="92" y="2" w="22" h="7" data="dok.pl_got" agg="sum" picture="999,999,999.99" align="right" bold="true"/>
    <field x="114" y="2" w="22" h="7" data="dok.pl_cek" agg="sum" picture="999,999,999.99" align="right" bold="true"/>
    <field x="136" y="2" w="22" h="7" data="dok.pl_kre" agg="sum" picture="999,999,999.99" align="right" bold="true"/>
    <field x="158" y="2" w="21" h="7" data="dok.pl_ost" agg="sum" picture="999,999,999.99" align="right" bold="true"/>
    <field x="1" y="10" w="100" h="5" data="dok.dokid" agg="count" prefix="Broj dokumenata: "/>
    <line x1="125" y1="24" x2="180" y2="24" width="0.2"/>
    <text x="125" y="25" w="55" h="5" align="center">Blagajnik</text>
  </band>
$x$ || pg_temp.izv_podnozje() || $x$
</report>
$x$);

-- A stored daily (Z) report: the figures the fiscal device gave for the day.
call pg_temp.izv_save('RACUN', 'D', 'Dnevni izvestaj', $x$<?xml version="1.0" encoding="UTF-8"?>
<report font="DejaVu Sans" size="9">
  <page size="A4" left="15" top="12" right="15" bottom="12"/>
  <param name="POSLSHEMA" kind="identifier"/>
$x$ || pg_temp.izv_firma() || $x$
  <dataset name="izv">select r.dokid, r.datum, r.vreme, r.broj, r.iznos, r.gotovina, r.cek, r.kartica,
    r.t0, r.t1, r.t2, r.t3, r.t4, r.t5, r.t6, r.t7, r.t8, r.t9
    from :POSLSHEMA.vido_report r where r.kid = :KLIJENT and r.dokid = :DOKID</dataset>
  <band kind="title" height="60">
$x$ || pg_temp.izv_zaglavlje() || $x$
    <text x="0" y="34" w="180" h="9" size="16" bold="true">DNEVNI IZVEŠTAJ</text>
    <field x="0" y="43" w="90" h="5" data="izv.dokid" picture="@R XXX-XXX-XXXXXX" prefix="Dokument: "/>
    <field x="0" y="48" w="90" h="5" data="izv.broj" prefix="Broj izveštaja uređaja: "/>
    <field x="90" y="43" w="45" h="5" data="izv.datum" prefix="Datum: "/>
    <field x="135" y="43" w="45" h="5" data="izv.vreme" prefix="Vreme: "/>
  </band>
  <band kind="summary" height="110">
    <text x="0" y="0" w="85" h="7" bold="true">Rekapitulacija plaćanja</text>
    <text x="0" y="8" w="50" h="5">Gotovina</text>
    <field x="50" y="8" w="35" h="5" data="izv.gotovina" picture="999,999,999.99" align="right"/>
    <text x="0" y="13" w="50" h="5">Ček</text>
    <field x="50" y="13" w="35" h="5" data="izv.cek" picture="999,999,999.99" align="right"/>
    <text x="0" y="18" w="50" h="5">Kartica</text>
    <field x="50" y="18" w="35" h="5" data="izv.kartica" picture="999,999,999.99" align="right"/>
    <line x1="0" y1="23.5" x2="85" y2="23.5" width="0.3"/>
    <text x="0" y="24" w="50" h="6" bold="true">UKUPNO</text>
    <field x="50" y="24" w="35" h="6" data="izv.iznos" picture="999,999,999.99" align="right" bold="true"/>
    <text x="95" y="0" w="85" h="7" bold="true">Promet po tarifama</text>
    <text x="95" y="8" w="50" h="5">Tarifa 0</text>
    <field x="145" y="8" w="35" h="5" data="izv.t0" picture="999,999,999.99" align="right"/>
    <text x="95" y="13" w="50" h="5">Tarifa 1</text>
    <field x="145" y="13" w="35" h="5" data="izv.t1" picture="999,999,999.99" align="right"/>
    <text x="95" y="18" w="50" h="5">Tarifa 2</text>
    <field x="145" y="18" w="35" h="5" data="izv.t2" picture="999,999,999.99" align="right"/>
    <text x="95" y="23" w="50" h="5">Tarifa 3</text>
    <field x="145" y="23" w="35" h="5" data="izv.t3" picture="999,999,999.99" align="right"/>
    <text x="95" y="28" w="50" h="5">Tarifa 4</text>
    <field x="145" y="28" w="35" h="5" data="izv.t4" picture="999,999,999.99" align="right"/>
    <text x="95" y="33" w="50" h="5">Tarifa 5</text>
    <field x="145" y="33" w="35" h="5" data="izv.t5" picture="999,999,999.99" align="right"/>
    <text x="95" y="38" w="50" h="5">Tarifa 6</text>
    <field x="145" y="38" w="35" h="5" data="izv.t6" picture="999,999,999.99" align="right"/>
    <text x="95" y="43" w="50" h="5">Tarifa 7</text>
    <field x="145" y="43" w="35" h="5" data="izv.t7" picture="999,999,999.99" align="right"/>
    <text x="95" y="48" w="50" h="5">Tarifa 8</text>
    <field x="145" y="48" w="35" h="5" data="izv.t8" picture="999,999,999.99" align="right"/>
    <text x="95" y="53" w="50" h="5">Tarifa 9</text>
    <field x="145" y="53" w="35" h="5" data="izv.t9" picture="999,999,999.99" align="right"/>
  </band>
$x$ || pg_temp.izv_podnozje() || $x$
</report>
$x$);
