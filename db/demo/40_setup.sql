-- A cashier (user KASIR, password 1234) and the device models of the settings dialog.
set client_encoding to 'UTF8';
insert into public.korisnik (sifra, username, password, ime, prezime)
  select '01', 'KASIR', '1234', 'Petar', 'Petrović'
  where not exists (select 1 from public.korisnik where username = 'KASIR');

insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select m.* from (values
    ('001', 'FP', 'Simulacija (bez uređaja)', 'FpTest',     'Test', 0,     0,  '',              ''),
    ('002', 'FP', 'Galeb',                    'FpGaleb',    'COM',  19200, 1,  '',              ''),
    ('003', 'FP', 'Gen200',                   'FpGen200',   'COM',  19200, 1,  '',              ''),
    ('004', 'FP', 'Gen200 mreža',             'FpGen200n',  'TCP',  0,     20, '192.168.0.100', ''),
    ('005', 'FP', 'Galeb 550',                'GpGaleb550', 'COM',  19200, 1,  '',              ''),
    ('006', 'FP', 'Galeb 350',                'GpGaleb350', 'COM',  19200, 1,  '',              ''),
    ('007', 'FP', 'FP 600',                   'Fp600',      'COM',  19200, 1,  '',              ''),
    ('008', 'FP', 'DP 25',                    'FpDp25',     'COM',  19200, 1,  '',              ''),
    ('009', 'FP', 'HCP',                      'FpHcp',      'COM',  115200, 1, '',              ''),
    ('010', 'FP', 'HCP P2DS',                 'FpHcpP2DS',  'COM',  115200, 1, '',              ''),
    ('011', 'FP', 'HCP Secunda',              'FpHcpSecunda', 'COM', 115200, 1, '',             '')
  ) m(sifra, tip, naziv, klasa, ct, cs, cp, ci, cf)
  where not exists (select 1 from public.moduli x where x.tip = m.tip and x.sifra = m.sifra);

-- The exchange-folder model: the device program watches the folder named in CommFile.
insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select '015', 'FP', 'ComTrade', 'FpComTrade', 'Folder', 9600, 1, '', 'C:\FisCtt'
  where not exists (select 1 from public.moduli x where x.tip = 'FP' and x.sifra = '015');

-- The local XML service driver: its service listens on this machine, port 3535.
insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select '020', 'FP', 'HcpBest (lokalni servis)', 'FpHcpBest', 'TCP', 0, 3535, '', ''
  where not exists (select 1 from public.moduli x where x.tip = 'FP' and x.sifra = '020');

-- The drop-folder register: receipt files into CommFile\Bon, marker files into CommFile\UKasu.
insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select '026', 'FP', 'Colibri', 'FpColibri', 'Folder', 0, 0, '', ''
  where not exists (select 1 from public.moduli x where x.tip = 'FP' and x.sifra = '026');

-- The GpGaleb serial printer (the 550, 350 and Fp600 models stand above).
insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select '021', 'FP', 'GP Galeb', 'GpGaleb', 'COM', 19200, 1, '', ''
  where not exists (select 1 from public.moduli x where x.tip = 'FP' and x.sifra = '021');

insert into public.moduli (sifra, tip, naziv, klasa)
  select m.* from (values
    ('001', 'NF', 'Bez štampača',  'NfNoPrinter'),
    ('002', 'NF', 'Prikaz na ekranu', 'NfTest'),
    ('003', 'NF', 'Epson',          'NfEpson'),
    ('004', 'NF', 'TM-U200',        'NfTmu200'),
    ('005', 'NF', 'LP 50',          'NfLp50'),
    ('006', 'NF', 'EP 50',          'NfEp50'),
    ('007', 'NF', 'Partner',        'NfPartner')
  ) m(sifra, tip, naziv, klasa)
  where not exists (select 1 from public.moduli x where x.tip = m.tip and x.sifra = m.sifra);

insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select '016', 'FP', 'PosNet', 'FpPosNet', 'COM', 19200, 1, '', ''
  where not exists (select 1 from public.moduli x where x.tip = 'FP' and x.sifra = '016');

-- The request-file model: the device program watches the folder named in CommFile.
insert into public.moduli (sifra, tip, naziv, klasa, "CommType", "CommSpeed", "CommPort", "CommIp", "CommFile")
  select '027', 'FP', 'Link (folder zahteva)', 'FpLink', 'Folder', 0, 0, '', ''
  where not exists (select 1 from public.moduli x where x.tip = 'FP' and x.sifra = '027');
