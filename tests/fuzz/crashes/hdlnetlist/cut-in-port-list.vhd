!entity c is port (i : in bit; o : out bit); end;
entity top is
  port (a : in bit;
        y : out