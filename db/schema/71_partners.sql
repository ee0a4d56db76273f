-- Searches over the buyers: codes, tax and registration numbers compare whole; the buyer
-- dialog of wire-transfer sales matches to_ascii(naziv) with ilike '%...%', which only a
-- trigram index serves. Lists come ordered by name.
set client_encoding to 'UTF8';
set client_min_messages to warning;

create extension if not exists pg_trgm;

create index if not exists partneri_naziv_idx on public.partneri (naziv);
create index if not exists partneri_pib_idx on public.partneri (pib);
create index if not exists partneri_mb_idx on public.partneri (mb);
create index if not exists partneri_naziv_ascii_trgm_idx
  on public.partneri using gin (to_ascii(naziv) gin_trgm_ops);
