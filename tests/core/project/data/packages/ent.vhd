-- The entity of top uses package p; its architecture is in arch.vhd.
use work.p.all;

entity top is
  port (a : in bit_vector(depth - 1 downto 0); y : out bit);
end top;
