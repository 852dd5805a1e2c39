!entity \abc\ is port (\p1\ : in std_logic; \p 2\ : out std_logic; q3 : out std_logic); end entity;
