-- Master data: what the article list and the barcode dialog need of artikli and
-- artikli_barkod beyond the sales tables.
set client_encoding to 'UTF8';
set client_min_messages to warning;

alter table public.artikli add column if not exists status boolean not null default true;
alter table public.artikli add column if not exists stamp timestamp not null default now();
alter table public.artikli_barkod add column if not exists status boolean not null default true;
alter table public.artikli_barkod add column if not exists stamp timestamp not null default now();

-- An article's tax group is a row of tarife: a group the register does not know would sell
-- at 0 %. Rows stored before the key came stay as they are.
do $$ begin
  if not exists (select 1 from pg_constraint where conname = 'artikli_tarifa_fkey') then
    alter table public.artikli add constraint artikli_tarifa_fkey
      foreign key (tarifa) references public.tarife (sifra) not valid;
  end if;
end $$;

-- The time of a row's last change is the database's, whatever a writer sends.
create or replace function public.master_stamp() returns trigger language plpgsql as $$
begin
  -- Rows received from the master server keep the master's time.
  if current_setting('vido.replicating', true) = 'on' then
    return new;
  end if;
  new.stamp := now();
  return new;
end $$;
create or replace trigger artikli_stamp before insert or update on public.artikli
  for each row execute function public.master_stamp();
create or replace trigger artikli_barkod_stamp before insert or update on public.artikli_barkod
  for each row execute function public.master_stamp();

-- The list's search: the code, the name as plain letters (a part anywhere: trigrams), a
-- barcode, and the join of an article to its active barcode.
create index if not exists artikli_orgsifra_idx on public.artikli (orgsifra);
create index if not exists artikli_naziv_ascii_trgm_idx
  on public.artikli using gin (to_ascii(naziv::text) public.gin_trgm_ops);
create index if not exists artikli_naziv_idx on public.artikli (naziv);
create index if not exists artikli_barkod_barkod_idx on public.artikli_barkod (barkod);
create index if not exists artikli_barkod_sifra_idx on public.artikli_barkod (sifra);
create index if not exists artikli_barkod_aktivan_idx on public.artikli_barkod (sifra)
  where status;
