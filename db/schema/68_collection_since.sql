-- Since when a collection's copy holds its credit line: the collection dialog shows it beside
-- the line it lists as held. A record already there takes the time its receipt's note was
-- written, else the day its copy was put on the receipt, else the time of this load.
set client_encoding to 'UTF8';
set client_min_messages to warning;
alter table public.vido_naplata add column if not exists od timestamp;

update public.vido_naplata h set od = f.stamp
from public.vido_fiskal f
where f.kid = h.kid and f.dokid = h.dokid and h.od is null;

-- A copy's row id names one row in the whole database, whichever year's table holds it.
do $$
declare
  s text;
begin
  for s in select n.nspname from pg_namespace n
           where n.nspname ~ '^posl[0-9]{4}$' and to_regclass(format('%I.vido_stav', n.nspname)) is not null
  loop
    execute format('update public.vido_naplata h set od = c.datum::timestamp from %I.vido_stav c '
                   'where c.oid = h.kopija and c.kid = h.kid and c.dokid = h.dokid and h.od is null', s);
  end loop;
end $$;

update public.vido_naplata set od = now() where od is null;
alter table public.vido_naplata alter column od set default now();
alter table public.vido_naplata alter column od set not null;
