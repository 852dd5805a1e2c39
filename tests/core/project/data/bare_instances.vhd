-- Instances without a port map: a component and an entity of the library.
entity leaf is
end leaf;

architecture rtl of leaf is
begin
end rtl;

entity leaf2 is
end leaf2;

architecture rtl of leaf2 is
begin
end rtl;

entity bare is
end bare;

architecture rtl of bare is
  component leaf is
  end component;
begin
  u1 : leaf;
  u2 : entity work.leaf2;
end rtl;
