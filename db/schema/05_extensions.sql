-- Extensions the program relies on: dblink keeps the link to the master server.
set client_encoding to 'UTF8';
set client_min_messages to warning;

create extension if not exists dblink;
