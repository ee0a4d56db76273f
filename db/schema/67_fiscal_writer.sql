-- Who wrote a note. zapis is 1 only where the writer says so: this version names the column
-- in every note it writes. A register still on an earlier version names no column while
-- registers share a database during an upgrade, so its notes get 0 and are read as not known
-- (the device's figures, then the cashier decide), never as "nothing else went".
--
-- kasir_nista: the cashier said nothing was printed while the device's figures could not be
-- read. The note and its mark stay, and nothing is sent again, until the figures can be read:
-- a receipt they show finished is stored, not printed twice.
set client_encoding to 'UTF8';
alter table public.vido_fiskal alter column zapis set default 0;
alter table public.vido_fiskal add column if not exists kasir_nista boolean not null default false;
