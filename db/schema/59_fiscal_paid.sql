-- The payment parts of a noted receipt (vido_fiskal), each written before it goes to the
-- device, in the order sent: its kind ('G' cash, 'C' cheque, 'K' card) and amount. A
-- receipt the start-up closed after some of them is stored with the parts the device took
-- and what the close paid. Removed together with the note (the key cascades).
set client_encoding to 'UTF8';
create table if not exists public.vido_fiskal_pay (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  kid   char(3) not null,
  dokid char(12) not null,
  red   numeric(4) not null,
  vrsta char(1) not null,
  iznos numeric(14,2) not null,
  constraint vido_fiskal_pay_oid_key unique (oid),
  constraint vido_fiskal_pay_red_key unique (kid, dokid, red),
  constraint vido_fiskal_pay_note_fkey foreign key (kid, dokid)
    references public.vido_fiskal (kid, dokid) on delete cascade
);
create index if not exists vido_fiskal_pay_dok_idx on public.vido_fiskal_pay (kid, dokid);
