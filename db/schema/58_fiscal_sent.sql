-- The sale commands sent to the device for a noted receipt (vido_fiskal), each written
-- before it goes, in the order sent: the device's article number, quantity and price, and
-- which of the document's lines (from 0, in entry order) it belongs to. The device may have
-- taken any of them whose acknowledgement (vido_fiskal_ack) is missing: a receipt held open
-- or closed at the start is matched against the beginnings of these. Removed together with
-- the note.
set client_encoding to 'UTF8';
create table if not exists public.vido_fiskal_sent (
  oid    oid not null default nextval('public.row_oid_seq')::oid,
  kid    char(3) not null,
  dokid  char(12) not null,
  red    numeric(6) not null,
  plu    numeric(10) not null,
  kol    numeric(14,3) not null,
  cena   numeric(14,2) not null,
  stavka numeric(6) not null,
  constraint vido_fiskal_sent_oid_key unique (oid),
  constraint vido_fiskal_sent_red_key unique (kid, dokid, red)
);
create index if not exists vido_fiskal_sent_dok_idx on public.vido_fiskal_sent (kid, dokid);
