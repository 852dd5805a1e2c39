-- Extended identifiers: names from a backslash to the closing one, blanks,
-- doubled backslashes and VHDL's own words inside, upper and lower case
-- apart (\Q\ and \q\ are two ports; CLK and clk are one name), in
-- entities, ports, generics, components, labels and port maps.
library ieee;
use ieee.std_logic_1164.all;

entity \abc\ is port (\p1\ : in std_logic; \p 2\ : out std_logic; q3 : out std_logic); end entity;

architecture rtl of \abc\ is
begin
  \p 2\ <= \p1\;
  q3 <= not \p1\;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity \cnt 1\ is
  generic (\W\ : integer := 4);
  port (\clk\    : in  std_logic;
        \q\\x\   : out std_logic_vector(\W\ - 1 downto 0));
end entity \cnt 1\;

architecture rtl of \cnt 1\ is
begin
  \q\\x\ <= (others => \clk\);
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity top is
  port (clk       : in  std_logic;
        \my in\   : in  std_logic;
        \Q\       : out std_logic_vector(3 downto 0);
        \q\       : out std_logic_vector(3 downto 0);
        \r  3\    : out std_logic_vector(1 downto 0);
        \is; (--)\ : out std_logic);
end entity;

architecture rtl of top is
  component \cnt 1\ is
    generic (\W\ : integer := 4);
    port (\clk\  : in  std_logic;
          \q\\x\ : out std_logic_vector(\W\ - 1 downto 0));
  end component;
  signal \s 1\ : std_logic;
begin
  \s 1\ <= not CLK;
  \is; (--)\ <= \s 1\;
  \u 1\ : entity work.\cnt 1\
    generic map (\W\ => 4)
    port map (\clk\ => clk,
              \q\\x\ => \Q\);
  u2 : entity work.\cnt 1\
    port map (\clk\ => \my in\,
              \q\\x\ => \q\);
  u3 : \cnt 1\
    generic map (2)
    port map (\s 1\, \r  3\);
end architecture;
