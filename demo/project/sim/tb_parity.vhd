-- Test bench of the parity block: every 4-bit word, checked against the
-- number of ones.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity tb_parity is
end tb_parity;

architecture sim of tb_parity is
    signal d : std_logic_vector(3 downto 0) := (others => '0');
    signal p : std_logic;
begin
    dut : entity work.parity port map (d => d, p => p);

    stimulus : process
        variable ones : natural;
    begin
        for i in 0 to 15 loop
            d <= std_logic_vector(to_unsigned(i, 4));
            wait for 10 ns;
            ones := 0;
            for b in 0 to 3 loop
                if d(b) = '1' then
                    ones := ones + 1;
                end if;
            end loop;
            assert (p = '1') = (ones mod 2 = 1)
                report "parity wrong for " & integer'image(i) severity error;
        end loop;
        report "parity checked";
        wait;
    end process;
end sim;
