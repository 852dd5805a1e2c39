!-- ©
entity größe is port (ä : in bit; \ü ß\ : out bit); end;
