-- The package at the end of the chain top -> p -> base.
package base is
  constant width : integer := 4;
end base;
