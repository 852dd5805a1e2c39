architecture rtl of top is
begin
  y <= a(0);
end rtl;
