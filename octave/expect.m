function expect (cond, varargin)
  % Raises the formatted message unless cond holds.
  if (! cond)
    error (varargin{:});
  end
end
