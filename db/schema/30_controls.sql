-- Colour schemes of the data-set grids, by code ("DEFAULT", "RED", "BLUE", "GRAY").
-- Each colour is {red, green, blue}, 0 to 255; the grid reads them as text ("{192,192,192}").
-- The program only reads this table; a code without a row gives the built-in colours.
set client_encoding to 'UTF8';
create table if not exists root.qbrwcolor (
  oid    oid not null default nextval('public.row_oid_seq')::oid,
  sifra  char(10) not null,
  pan_bg int4[] not null default '{192,192,192}',  -- background outside the cells
  hdr_bg int4[] not null default '{192,192,192}',  -- headings
  hdr_fg int4[] not null default '{0,0,0}',
  fut_bg int4[] not null default '{192,192,192}',  -- footers
  fut_fg int4[] not null default '{0,0,0}',
  dat_bg int4[] not null default '{255,255,255}',  -- rows with an even record number
  dat_ex int4[] not null default '{255,255,255}',  -- rows with an odd record number
  dat_fg int4[] not null default '{0,0,0}',
  sel_bg int4[] not null default '{173,181,206}',  -- the cursor row
  sel_fg int4[] not null default '{0,0,0}',
  constraint qbrwcolor_oid_key unique (oid),
  constraint qbrwcolor_sifra_key unique (sifra)
);
