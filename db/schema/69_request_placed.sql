set client_encoding to 'UTF8';
-- placed: when the request was last handed to the device program, on the server's clock (it
-- runs on through a crash of the program). Written just before the request file appears under
-- its final name and again once it has: the program's answer limit runs from then, and a
-- start after a crash waits for what is left of it before anything is asked. A row written
-- before this column existed gets the time the column was added: when it was placed is not
-- known, so its limit is counted from then, never taken as run out long ago.
alter table public.vido_fiskal_zahtev
  add column if not exists placed timestamptz not null default now();
