-- Demo buyers.
set client_encoding to 'UTF8';
insert into public.partneri (sifra, pib, naziv, vlasnik, adresa, mesto, mb, tel)
  select v.*
  from (values
    ('00001', '100234567', 'Šumadija promet d.o.o.', 'Dragan Petrović', 'Kralja Petra 12', 'Kragujevac', '07012345', '034 123 456'),
    ('00002', '101987654', 'Čačak trgovina a.d.', 'Milena Jovanović', 'Gradsko šetalište 3', 'Čačak', '07023456', '032 222 333'),
    ('00003', '102345678', 'Žitopek d.o.o.', 'Nenad Đorđević', 'Bulevar Nemanjića 40', 'Niš', '07034567', '018 456 789'),
    ('00004', '103456789', 'Đurđevak STR', 'Ljiljana Ćirić', 'Njegoševa 7', 'Novi Sad', '07045678', '021 654 321'),
    ('00005', '104567890', 'Banana market', 'Zoran Ilić', 'Cara Dušana 55', 'Beograd', '07056789', '011 111 222'),
    ('00006', '105678901', 'Ćevabdžinica Kod Žike', 'Živorad Marković', 'Zmaj Jovina 9', 'Subotica', '07067890', '024 555 666'),
    ('00007', '106789012', 'Gradina komerc d.o.o.', 'Jelena Stanković', 'Vojvode Mišića 21', 'Valjevo', '07078901', '014 777 888'),
    ('00008', '107890123', 'Užice tekstil a.d.', 'Marko Lukić', 'Dimitrija Tucovića 4', 'Užice', '07089012', '031 999 000')
  ) as v (sifra, pib, naziv, vlasnik, adresa, mesto, mb, tel)
  where not exists (select 1 from public.partneri p where p.sifra = v.sifra);
