-- Master version "0.000": a main register of this program. Loaded over db/, it only fills
-- the settings row. Its client code differs from the one the tests' registers use (123),
-- as a register typed under another client would find it.
set client_encoding to 'UTF8';
insert into public.postavka (kli_sifra, kli_naziv, kli_adresa, kli_mesto, kli_pib, kli_mb,
                             kli_sd, kli_obveznik, obj_sifra, obj_naziv, obj_adresa, obj_mesto,
                             obj_maska, pos_sifra)
values ('999', 'Glavna Kasa Đurđević d.o.o.', 'Bulevar oslobođenja 12', 'Novi Sad',
        '101202303', '08123456', '4711', true, '001', 'Prodavnica Centar', 'Zmaj Jovina 3',
        'Novi Sad', 'M12301', '001');
