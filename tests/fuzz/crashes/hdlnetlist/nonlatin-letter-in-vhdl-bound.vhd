!entity m is
  port (a : in bit_vector(中 downto 0));
end entity;
