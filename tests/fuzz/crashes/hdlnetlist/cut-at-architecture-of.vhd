!entity top is port (a : in bit); end entity;
architecture rtl of