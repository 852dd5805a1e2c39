use work.cp.all;

entity ctop is
  port (y : out small);
end ctop;

architecture rtl of ctop is
begin
  y <= f(1);
end rtl;
