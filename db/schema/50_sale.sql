-- Sales: articles, barcodes, tax rates, partners, the article search and, in every year
-- schema, the documents, their lines and the stored daily reports.
set client_encoding to 'UTF8';
set client_min_messages to warning;

create extension if not exists pg_trgm with schema public;

-- Tax rates. fp_tarifa is the tax group as the fiscal device knows it (0 to 8).
create table if not exists public.tarife (
  oid       oid not null default nextval('public.row_oid_seq')::oid,
  sifra     int4 not null,
  naziv     char(30) not null default '',
  stopa     numeric(5,2) not null default 0,
  fp_tarifa int4,
  constraint tarife_oid_key unique (oid),
  constraint tarife_sifra_key unique (sifra)
);

-- Articles. sifra is the internal id that lines and barcodes name; orgsifra the code users type.
create table if not exists public.artikli (
  oid      oid not null default nextval('public.row_oid_seq')::oid,
  sifra    char(6) not null,
  orgsifra char(6) not null default '',
  naziv    char(40) not null default '',
  jm       char(3) not null default 'KOM',
  tarifa   int4,
  cena     numeric(12,2) not null default 0,
  status   boolean not null default true,
  stamp    timestamp not null default now(),
  constraint artikli_oid_key unique (oid),
  constraint artikli_sifra_key unique (sifra)
);
create index if not exists artikli_orgsifra_idx on public.artikli (orgsifra);
-- Name search: prefix through the pattern index, a part anywhere through trigrams.
create index if not exists artikli_naziv_prefix_idx
  on public.artikli (upper(naziv) text_pattern_ops);
create index if not exists artikli_naziv_trgm_idx
  on public.artikli using gin (upper(naziv) public.gin_trgm_ops);

-- Rows of the master data carry the time of their last change.
create or replace function public.row_stamp() returns trigger language plpgsql as $$
begin
  new.stamp := now();
  return new;
end $$;
drop trigger if exists artikli_stamp on public.artikli;
create trigger artikli_stamp before update on public.artikli
  for each row execute function public.row_stamp();

-- Barcodes, written blank-padded to 13; a scale code is 7 characters beginning with "2".
create table if not exists public.artikli_barkod (
  oid    oid not null default nextval('public.row_oid_seq')::oid,
  barkod char(13) not null,
  sifra  char(6) not null,
  status boolean not null default true,
  constraint artikli_barkod_oid_key unique (oid)
);
create index if not exists artikli_barkod_barkod_idx on public.artikli_barkod (barkod);
create index if not exists artikli_barkod_sifra_idx on public.artikli_barkod (sifra);

-- Buyers.
create table if not exists public.partneri (
  oid     oid not null default nextval('public.row_oid_seq')::oid,
  sifra   char(5) not null,
  pib     char(13) not null default '',
  naziv   char(60) not null default '',
  vlasnik char(30) not null default '',
  adresa  char(40) not null default '',
  mesto   char(40) not null default '',
  mb      char(10) not null default '',
  tel     char(20) not null default '',
  stamp   timestamp not null default now(),
  constraint partneri_oid_key unique (oid),
  constraint partneri_sifra_key unique (sifra)
);

drop trigger if exists partneri_stamp on public.partneri;
create trigger partneri_stamp before update on public.partneri
  for each row execute function public.row_stamp();

-- Names of the transaction letters of vido_dok.tip.
create table if not exists public.tipovi (
  oid   oid not null default nextval('public.row_oid_seq')::oid,
  sifra char(1) not null,
  naziv char(20) not null default '',
  constraint tipovi_oid_key unique (oid),
  constraint tipovi_sifra_key unique (sifra)
);
insert into public.tipovi (sifra, naziv)
  select v.sifra, v.naziv
  from (values ('P', 'Popis'), ('V', 'Virmanska prodaja'), ('S', 'Prodaja'),
               ('E', 'Prodaja na odlozeno'), ('T', 'Storno'), ('N', 'Naplata odlozenog'),
               ('D', 'Dnevni izvestaj')) as v (sifra, naziv)
  where not exists (select 1 from public.tipovi t where t.sifra = v.sifra);

-- Article search of the sale window. Each criterion is "*" when it does not apply:
-- code (orgsifra, 6 characters), name pattern for LIKE on the upper-case name, barcode,
-- scale code. Only active articles are offered. Written as one SELECT so the planner
-- inlines it and sees the criteria as constants.
create or replace function funkcije.art_search(p_sifra text, p_naziv text, p_barkod text,
                                               p_vaga text)
returns table (sifra char(6), naziv char(40), jm char(3), cena numeric(12,2), id char(6),
               tarifa int4, stopa numeric(5,2))
language sql stable as $$
  select a.orgsifra, a.naziv, a.jm, a.cena, a.sifra, a.tarifa, t.stopa
  from public.artikli a
  left outer join public.tarife t on t.sifra = a.tarifa
  where a.status and a.sifra in (
      select x.sifra from public.artikli x
        where p_sifra <> '*' and x.orgsifra = p_sifra::char(6)
      union all
      select b.sifra from public.artikli_barkod b
        where p_barkod <> '*' and b.barkod = p_barkod::char(13)
      union all
      select b.sifra from public.artikli_barkod b
        where p_vaga <> '*' and b.barkod = p_vaga::char(13)
      union all
      select x.sifra from public.artikli x
        where p_naziv <> '*' and upper(x.naziv) like p_naziv)
  order by a.naziv, a.orgsifra
$$;

-- Line numbers count per document.
create or replace function public.vido_stav_dokstav() returns trigger language plpgsql as $$
begin
  if new.dokstav is null then
    execute format('select coalesce(max(dokstav), 0) + 1 from %I.%I where kid = $1 and dokid = $2',
                   tg_table_schema, tg_table_name)
      into new.dokstav using new.kid, new.dokid;
  end if;
  return new;
end $$;

-- The sales tables of one year schema.
create or replace function public.vido_sale_tables(p_schema text) returns void
language plpgsql as $fn$
begin
  execute format($t$
    create table if not exists %1$I.vido_dok (
      oid       oid not null default nextval('public.row_oid_seq')::oid,
      kid       char(3) not null,
      objekat   char(3) not null,
      vd        char(3) not null,
      broj      char(6) not null,
      dokid     char(12) generated always as ((objekat || vd || broj)::char(12)) stored,
      datum     timestamp not null default now(),
      magacin   char(3) not null default '',
      tip       char(1) not null default '',
      kasir     char(6),
      iznos     numeric(14,2) default 0,
      pl_got    numeric(14,2) default 0,
      pl_cek    numeric(14,2) default 0,
      pl_kre    numeric(14,2) default 0,
      pl_ost    numeric(14,2) default 0,
      isecak    numeric(10) default 0,
      partner   char(5) default '',
      lnk_dokid char(12) default '',
      stt_fp    boolean,
      stt_pers  boolean not null default false,
      constraint vido_dok_oid_key unique (oid),
      constraint vido_dok_dokid_key unique (kid, dokid),
      constraint vido_dok_broj_check check (broj ~ '^[0-9]{6}$')
    )$t$, p_schema);
  execute format('create index if not exists vido_dok_broj_idx on %I.vido_dok (kid, objekat, vd, broj)',
                 p_schema);
  -- The refund list: a register's documents by type, and the refunds naming a receipt.
  execute format('create index if not exists vido_dok_tip_idx on %I.vido_dok (kid, objekat, vd, tip)',
                 p_schema);
  execute format('create index if not exists vido_dok_lnk_idx on %I.vido_dok (lnk_dokid)', p_schema);
  -- The review screens read one register's documents of a period.
  execute format('create index if not exists vido_dok_datum_idx on %I.vido_dok (kid, objekat, vd, datum)',
                 p_schema);

  execute format($t$
    create table if not exists %1$I.vido_stav (
      oid      oid not null default nextval('public.row_oid_seq')::oid,
      kid      char(3) not null,
      dokid    char(12) not null,
      dokstav  int4 not null,
      magacin  char(3) not null default '',
      datum    date not null default current_date,
      sifra    char(6),
      tarifa   int4,
      stopa    numeric(5,2) not null default 0,
      kol      numeric(12,3) not null default 0,
      cena     numeric(12,2) not null default 0,
      iznos    numeric(14,2) not null default 0,
      pop_cena numeric(12,2) not null default 0,
      stt_rob  boolean not null default true,
      stt_ver  boolean not null default false,
      constraint vido_stav_oid_key unique (oid)
    )$t$, p_schema);
  execute format('create index if not exists vido_stav_dok_idx on %I.vido_stav (kid, dokid, dokstav)',
                 p_schema);
  execute format('drop trigger if exists vido_stav_dokstav on %I.vido_stav', p_schema);
  execute format('create trigger vido_stav_dokstav before insert on %I.vido_stav '
                 'for each row execute function public.vido_stav_dokstav()', p_schema);

  execute format($t$
    create table if not exists %1$I.vido_report (
      oid      oid not null default nextval('public.row_oid_seq')::oid,
      kid      char(3) not null,
      dokid    char(12) not null,
      datum    date,
      vreme    char(8) not null default '00:00:00',
      broj     numeric(10),
      iznos    numeric(14,2) default 0,
      gotovina numeric(14,2) default 0,
      cek      numeric(14,2) default 0,
      kartica  numeric(14,2) default 0,
      t0       numeric(14,2) default 0,
      t1       numeric(14,2) default 0,
      t2       numeric(14,2) default 0,
      t3       numeric(14,2) default 0,
      t4       numeric(14,2) default 0,
      t5       numeric(14,2) default 0,
      t6       numeric(14,2) default 0,
      t7       numeric(14,2) default 0,
      t8       numeric(14,2) default 0,
      t9       numeric(14,2) default 0,
      stamp    timestamp not null default now(),
      constraint vido_report_oid_key unique (oid),
      constraint vido_report_dokid_key unique (kid, dokid)
    )$t$, p_schema);
end $fn$;

do $$
declare y int := extract(year from current_date)::int;
begin
  perform public.vido_sale_tables('posl' || y);
  perform public.vido_sale_tables('posl' || (y + 1));
end $$;
