set client_encoding to 'UTF8';
-- A device number whose programming reply was lost: the device may hold the article under
-- it or not. The row keeps the number, so it is never given to another article, until the
-- next receipt of the article has read it back from the device.
alter table public.fp_artikli add column if not exists plu_nesiguran boolean not null default false;
