!entity c is port (i : in bit; o : out bit); end;
entity top is port (a : in bit; y : out bit); end;
architecture rtl of top is
  signal s : bit;
begin
  u1 : entity work.c port map (i => a, o => s);
  u2 : entity work.c port map (i => s,
