-- Whether a noted receipt's opening command was sent to the device (written before it goes).
-- A receipt the device holds open is this note's own only when the note says it opened one:
-- then it is the sale's even before any line reached it.
set client_encoding to 'UTF8';
alter table public.vido_fiskal add column if not exists otvoren boolean not null default false;

-- How many of the document's lines the device printed, once that is decided (the device's
-- figures or the cashier's word) and the store is under way; -1 while it is not. A store
-- that failed is repeated with the same lines, whoever decided them.
alter table public.vido_fiskal add column if not exists odstampano numeric(6) not null default -1;
