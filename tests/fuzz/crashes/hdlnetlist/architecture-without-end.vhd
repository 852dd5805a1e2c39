!entity top is port (a : in bit; b : out bit); end;
architecture rtl of top is
begin
  b <= a;
