set client_encoding to 'UTF8';
-- A receipt request a folder driver placed for the device program, kept until the driver
-- has read its answer or the sale was settled without it: a request given up on may still
-- be printed, and its late answer (odgovor, once read) tells whether it was. One request
-- per sale and driver; sadrzaj is the request as placed, so that a sale sent again with
-- other lines is never taken for the one printed. note_oid is the sale's note (vido_fiskal)
-- when the request was placed: once that note is gone, the sale was settled without the
-- answer (stored, or brought back by the cashier's word).
create table if not exists public.vido_fiskal_zahtev (
  oid     oid not null default nextval('public.row_oid_seq')::oid,
  kid     char(3) not null,
  dokid   char(12) not null,
  driver  varchar(30) not null,
  naziv   varchar(60) not null,
  sadrzaj text not null,
  odgovor text,
  note_oid oid,
  stamp   timestamp not null default now(),
  constraint vido_fiskal_zahtev_oid_key unique (oid),
  constraint vido_fiskal_zahtev_dok_key unique (kid, dokid, driver)
);
