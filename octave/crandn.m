function a = crandn (varargin)
  % Complex normal random array of the given size.
  a = complex (randn (varargin{:}), randn (varargin{:}));
end
