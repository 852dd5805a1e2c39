-- Generics named by extended identifiers, set by a generic map and used in
-- bounds; VHDL's words ("to", "port map (") inside extended identifiers.
entity \sub to\ is
  generic (\my w\ : integer := 3; \to\ : integer := 2);
  port (\d to\ : in bit_vector(\my w\ - 1 downto 0);
        \e\    : out bit_vector(\to\ downto 0);
        n      : in integer range 0 to \my w\);
end entity;

architecture rtl of \sub to\ is
begin
  \e\ <= \d to\(\to\ downto 0);
end architecture;

entity xtop is
  port (x : in bit_vector(4 downto 0);
        y : out bit_vector(4 downto 0);
        m : in integer range 0 to 5);
end entity;

architecture rtl of xtop is
begin
  \port map (\ : entity work.\sub to\
    generic map (\my w\ => 5, \to\ => 4)
    port map (\d to\ => x, \e\ => y, n => m);
end architecture;
