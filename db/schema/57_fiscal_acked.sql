-- The lines the device acknowledged for a noted receipt (vido_fiskal), in the order sent:
-- the device's article number, quantity and price of each, and which of the document's
-- lines (from 0, in entry order) it belongs to. A receipt the device holds open
-- goes on only when the document still begins with them, and a receipt closed at the start
-- is stored with the lines the device printed. Removed together with the note.
set client_encoding to 'UTF8';
create table if not exists public.vido_fiskal_ack (
  oid    oid not null default nextval('public.row_oid_seq')::oid,
  kid    char(3) not null,
  dokid  char(12) not null,
  red    numeric(6) not null,
  plu    numeric(10) not null,
  kol    numeric(14,3) not null,
  cena   numeric(14,2) not null,
  stavka numeric(6) not null,
  constraint vido_fiskal_ack_oid_key unique (oid),
  constraint vido_fiskal_ack_red_key unique (kid, dokid, red)
);
create index if not exists vido_fiskal_ack_dok_idx on public.vido_fiskal_ack (kid, dokid);

-- The start-up closed the note's receipt left open by an earlier run, paying iznos in cash:
-- the device's own amount of the lines that receipt held.
create table if not exists public.vido_fiskal_start (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  kid   char(3) not null,
  dokid char(12) not null,
  iznos numeric(14,2) not null,
  constraint vido_fiskal_start_oid_key unique (oid),
  constraint vido_fiskal_start_dok_key unique (kid, dokid)
);
