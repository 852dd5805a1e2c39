 module m(input \grö , output y);
endmodule
