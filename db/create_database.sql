-- psql -v dbname=NAME -f create_database.sql (on the maintenance database)
set client_encoding to 'UTF8';
create database :"dbname"
  encoding 'WIN1250'
  locale_provider icu icu_locale 'sr-Latn'
  lc_collate 'C' lc_ctype 'C'
  template template0;
