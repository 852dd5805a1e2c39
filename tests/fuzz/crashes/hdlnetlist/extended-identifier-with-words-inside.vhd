!entity m is port (\my in\ : in bit; \is; (--)\ : out bit); end;
