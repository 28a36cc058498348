-- Rows enough for several chunks of a background read: whole numbers,
-- doubles, dates, texts that are not Latin-1, empty texts and nulls, a
-- column of mixed kinds and one that turns from numbers to texts late.
create table t (id integer primary key, name text, amount real, day date, note text, mixed, late);
insert into t
with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)
select i,
       case i % 7 when 0 then null when 1 then 'Ωmega ' || i when 2 then 'Åse ' || i
                  else 'name ' || i end,
       case when i % 11 = 0 then null else i * 1.25 end,
       case when i % 13 = 0 then null else date('2024-01-01', '+' || (i % 400) || ' days') end,
       case when i % 5 = 0 then '' else null end,
       case i % 4 when 0 then i when 1 then 'text' when 2 then null else 2.5 end,
       case when i > 2500 then 'late ' || i else i end
from n
