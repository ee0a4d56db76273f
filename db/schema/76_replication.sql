-- Exchange with the master server. The register keeps, beside its documents, which of them
-- the master already has (replikacija, one row per document, in every year schema) and the
-- local turnover not yet booked (rpromet). The four functions that the synchronisation
-- dialog calls serve a master that is a main register's database with the same tables
-- (master version "0.000"); a site whose master has another layout replaces them.
--
-- The master is reached over dblink: through the program's persistent link "mpersist" when
-- the calling session holds it, otherwise through a link of the function's own made from the
-- settings row (host, database, user, password) and the port in the setting
-- vido.master_port (5432 when unset), e.g. "alter database ... set vido.master_port = 5433".
-- Each function is one transaction: a failure raises an error and changes nothing locally.
set client_encoding to 'UTF8';
set client_min_messages to warning;

-- Turnover of the register not yet booked, by article (sifra is artikli.sifra).
create table if not exists public.rpromet (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  kid   char(3) not null,
  sifra char(6) not null,
  ulaz  numeric(12,3) not null default 0,
  izlaz numeric(12,3) not null default 0,
  constraint rpromet_oid_key unique (oid)
);
create index if not exists rpromet_sifra_idx on public.rpromet (kid, sifra);

-- Every document written or changed is due to be sent again.
create or replace function public.replikacija_due() returns trigger language plpgsql as $$
begin
  -- Documents that arrive from a register are not this database's own to send.
  if current_setting('vido.replicating', true) = 'on' then
    return null;
  end if;
  execute format('insert into %I.replikacija (kid, dokid) values ($1, $2) '
                 'on conflict (kid, dokid) do update set repl_stt = false', tg_table_schema)
    using new.kid, new.dokid;
  return null;
end $$;

-- The table of one year schema, beside that year's documents.
create or replace function public.vido_repl_tables(p_schema text) returns void
language plpgsql as $fn$
begin
  execute format($t$
    create table if not exists %1$I.replikacija (
      oid        oid not null default nextval('public.row_oid_seq')::oid,
      kid        char(3) not null,
      dokid      char(12) not null,
      repl_stt   boolean not null default false,
      repl_stamp timestamp,
      constraint replikacija_oid_key unique (oid),
      constraint replikacija_dokid_key unique (kid, dokid)
    )$t$, p_schema);
  -- The stock check's unsent documents, the dialog's newest sent one.
  execute format('create index if not exists replikacija_unsent_idx on %I.replikacija (kid, dokid) '
                 'where not repl_stt', p_schema);
  execute format('create index if not exists replikacija_stamp_idx on %I.replikacija (repl_stamp) '
                 'where repl_stt', p_schema);
  execute format('create index if not exists vido_stav_sifra_idx on %I.vido_stav (sifra, kid)',
                 p_schema);
  execute format('drop trigger if exists vido_dok_replikacija on %I.vido_dok', p_schema);
  execute format('create trigger vido_dok_replikacija after insert or update on %I.vido_dok '
                 'for each row execute function public.replikacija_due()', p_schema);
end $fn$;

do $$
declare y int := extract(year from current_date)::int;
begin
  perform public.vido_repl_tables('posl' || y);
  perform public.vido_repl_tables('posl' || (y + 1));
end $$;

-- A value of a libpq connection text: in single quotes, quote and backslash escaped.
create or replace function funkcije.repl_conn_param(p_keyword text, p_value text) returns text
language sql immutable as $$
  select p_keyword || '=''' || replace(replace(p_value, '\', '\\'), '''', '\''') || ''''
$$;

-- Name of the link to the master: "mpersist" when this session holds it, otherwise
-- "vido_repl", opened here. The connection text is built here and never shown.
create or replace function funkcije.repl_link() returns text language plpgsql as $$
declare
  p public.postavka;
  info text;
  detail text;
begin
  if 'mpersist' = any (coalesce(dblink_get_connections(), '{}')) then
    return 'mpersist';
  end if;
  -- A link left by a cancelled call.
  perform funkcije.repl_unlink('vido_repl');
  select * into p from public.postavka order by oid limit 1;
  if not found or coalesce(trim(p.master_host), '') = '' then
    raise exception 'Master server nije zadat u postavci.';
  end if;
  info := concat_ws(' ',
    funkcije.repl_conn_param('host', trim(p.master_host)),
    funkcije.repl_conn_param('port', coalesce(nullif(current_setting('vido.master_port', true), ''),
                                              '5432')),
    funkcije.repl_conn_param('dbname', trim(p.master_db)),
    funkcije.repl_conn_param('user', trim(p.master_user)),
    funkcije.repl_conn_param('password', coalesce(trim(p.master_pass), '')));
  begin
    perform dblink_connect('vido_repl', info);
  exception when others then
    get stacked diagnostics detail = pg_exception_detail;
    raise exception 'Veza sa master serverom nije uspostavljena: %', coalesce(nullif(detail, ''), sqlerrm);
  end;
  return 'vido_repl';
end $$;

-- Closes a link of the functions' own; the program's persistent link stays.
create or replace function funkcije.repl_unlink(p_link text) returns void language plpgsql as $$
begin
  if p_link is not null and p_link <> 'mpersist'
     and p_link = any (coalesce(dblink_get_connections(), '{}')) then
    perform dblink_disconnect(p_link);
  end if;
end $$;

-- The columns a copy writes: all but the row id and generated ones.
create or replace function funkcije.repl_columns(p_table text) returns text
language sql stable as $$
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum)
  from pg_attribute a
  where a.attrelid = p_table::regclass and a.attnum > 0 and not a.attisdropped
    and a.attname <> 'oid' and a.attgenerated = ''
$$;

-- Replaces the local rows of a table that meet a condition by the master's rows that meet
-- it, the master's values (stamp included) kept. Returns the number of rows received.
create or replace function funkcije.repl_take(p_link text, p_table text, p_where text)
returns integer language plpgsql as $$
declare
  cols text := funkcije.repl_columns(p_table);
  rows text;
  n integer;
begin
  select r.j into rows
  from dblink(p_link, format('select coalesce(json_agg(t), ''[]'')::text from %s t where %s',
                             p_table, p_where)) as r(j text);
  perform set_config('vido.replicating', 'on', true);
  execute format('delete from %s where %s', p_table, p_where);
  execute format('insert into %s (%s) select %s from json_populate_recordset(null::%s, $1::json)',
                 p_table, cols, cols, p_table)
    using rows;
  get diagnostics n = row_count;
  perform set_config('vido.replicating', 'off', true);
  return n;
end $$;

-- Tables from the master in one go, each with the same condition; the number of rows of
-- the first.
create or replace function funkcije.repl_receive(p_tables text[], p_where text)
returns integer language plpgsql as $$
declare
  link text;
  n integer;
  got integer;
  t text;
begin
  begin
    link := funkcije.repl_link();
    foreach t in array p_tables loop
      got := funkcije.repl_take(link, t, p_where);
      n := coalesce(n, got);
    end loop;
  exception when others then
    perform funkcije.repl_unlink(link);
    raise;
  end;
  perform funkcije.repl_unlink(link);
  return n;
end $$;

-- Articles with their barcodes: every one for '', otherwise the one with that internal id.
create or replace function funkcije.repl_recv_artikala(p_sifra text) returns integer
language sql as $$
  select funkcije.repl_receive(array['public.artikli', 'public.artikli_barkod'],
                               case when coalesce(p_sifra, '') = '' then 'true'
                                    else format('sifra = %L', p_sifra) end)
$$;

create or replace function funkcije.repl_recv_partnera() returns integer
language sql as $$ select funkcije.repl_receive(array['public.partneri'], 'true') $$;

-- A master without users, or without the reserved administrator row (code of six zeros),
-- would lock every register out: the local table then stays as it was.
create or replace function funkcije.repl_recv_korisnika() returns integer
language plpgsql as $$
declare
  n integer := funkcije.repl_receive(array['public.korisnik'], 'true');
begin
  if not exists (select 1 from public.korisnik where sifra = '000000') then
    raise exception 'Master server nema korisnike ili rezervisanog administratora (000000): '
                    'lokalna tabela korisnika nije promenjena.';
  end if;
  return n;
end $$;

-- Sends the working year's unsent documents of this register (its kid, kli_sifra of the
-- settings row) with their lines ('' every one, otherwise the one with that dokid) and marks
-- them sent. The master replaces what it already holds of them, so sending a document again
-- is harmless; a row of another kid is neither sent nor lets its copy replace the master's.
-- Returns the number of documents sent.
create or replace function funkcije.repl_send_racuna(p_dokid text) returns integer
language plpgsql as $$
declare
  docs regclass := to_regclass('vido_dok');
  sch text;
  own text := (select kli_sifra from public.postavka order by oid limit 1);
  link text;
  heads text;
  lines text;
  n integer;
begin
  if docs is null then
    raise exception 'Tabela dokumenata radne godine ne postoji.';
  end if;
  select nspname into sch from pg_namespace
  where oid = (select relnamespace from pg_class where oid = docs);

  create temporary table repl_due on commit drop as
    select r.kid, r.dokid from replikacija r
    where not r.repl_stt and r.kid = own and (coalesce(p_dokid, '') = '' or r.dokid = p_dokid);
  select coalesce(json_agg(d), '[]')::text into heads
  from vido_dok d join repl_due u on u.kid = d.kid and u.dokid = d.dokid;
  select coalesce(json_agg(s), '[]')::text into lines
  from vido_stav s join repl_due u on u.kid = s.kid and u.dokid = s.dokid;
  update replikacija r set repl_stt = true, repl_stamp = date_trunc('second', localtimestamp)
  from repl_due u where u.kid = r.kid and u.dokid = r.dokid;
  get diagnostics n = row_count;

  begin
    link := funkcije.repl_link();
    -- One request: the master takes all of it or nothing.
    perform dblink_exec(link, format(
      'select set_config(''vido.replicating'', ''on'', true); '
      'create temporary table repl_in on commit drop as '
      '  select kid, dokid from json_populate_recordset(null::%1$I.vido_dok, %2$L::json) '
      '  where kid = %6$L; '
      'delete from %1$I.vido_stav s using repl_in i where s.kid = i.kid and s.dokid = i.dokid; '
      'delete from %1$I.vido_dok d using repl_in i where d.kid = i.kid and d.dokid = i.dokid; '
      'insert into %1$I.vido_dok (%3$s) select %3$s '
      '  from json_populate_recordset(null::%1$I.vido_dok, %2$L::json) where kid = %6$L; '
      'insert into %1$I.vido_stav (%4$s) select %4$s '
      '  from json_populate_recordset(null::%1$I.vido_stav, %5$L::json) where kid = %6$L;',
      sch, heads, funkcije.repl_columns(docs::text),
      funkcije.repl_columns(to_regclass('vido_stav')::text), lines, own));
  exception when others then
    perform funkcije.repl_unlink(link);
    raise;
  end;
  perform funkcije.repl_unlink(link);
  drop table repl_due;
  return n;
end $$;
