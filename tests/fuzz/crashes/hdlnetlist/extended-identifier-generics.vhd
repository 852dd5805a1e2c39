!entity \s to\ is generic (\w\ : integer := 3); port (\d to\ : in bit_vector(\w\ - 1 downto 0)); end;
entity t is port (x : in bit_vector(4 downto 0)); end;
architecture a of t is begin
  \port map (\ : entity work.\s to\ generic map (\w\ => 5) port map (\d to\ => x);
end;
