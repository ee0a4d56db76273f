-- Whether a noted receipt's note records everything that went to the device before it went:
-- the sale commands, the payment parts, the opening and how many lines were printed. Notes
-- left by an earlier version of the program (every row here when this file is loaded) do
-- not: what they lack is not known, never "not sent", so the device's figures and then the
-- cashier decide them. Rows written from now on record everything.
set client_encoding to 'UTF8';
alter table public.vido_fiskal add column if not exists zapis numeric(2) not null default 0;
alter table public.vido_fiskal alter column zapis set default 1;
